#pragma once

#include <QDialog>
#include <QMarginsF>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace kx {

class ReportDocument;
class ReportPage;

struct PageSettings
{
    QString paper = QStringLiteral("A4");
    double width = 210; // mm, portrait
    double height = 297;
    bool landscape = false;
    QMarginsF margins {10, 10, 10, 10};

    static PageSettings of(const ReportPage &page);
    // Applies to every page of the layout; false when the margins leave no room.
    bool applyTo(ReportDocument &doc) const;
};

// Paper, orientation and margins of the report being previewed.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(QWidget *parent = nullptr);

    void setSettings(const PageSettings &settings);
    PageSettings settings() const;

    QComboBox *cbPaper = nullptr;
    QDoubleSpinBox *cePaperWidth = nullptr;
    QDoubleSpinBox *cePaperHeight = nullptr;
    QRadioButton *rbPortrait = nullptr;
    QRadioButton *rbLandscape = nullptr;
    QDoubleSpinBox *ceMarginLeft = nullptr;
    QDoubleSpinBox *ceMarginTop = nullptr;
    QDoubleSpinBox *ceMarginRight = nullptr;
    QDoubleSpinBox *ceMarginBottom = nullptr;

    void cbPaperChange();
};

} // namespace kx
