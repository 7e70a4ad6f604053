#pragma once

#include "reports/engine/pagedocument.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QSpinBox;
class QTimer;
class QToolBar;

namespace kx {

class PageView;
class ReportPlayer;
struct PageSettings;

// The modal preview of a report: the pages, zoom (100 % at first), page navigation, finding
// text, printing (through Qt's print dialog or straight to the default printer), page setup and
// exports. No outline and no editing of the report.
//
// Given a player that is still preparing, the preview lays the rest out from the event loop in
// short slices: the first page shows as soon as it is laid out, later pages arrive while the
// user reads, and the page count reads "of 12..." until it is known. Exporting or printing first
// completes the report; a failure while preparing is shown and closes the preview; closing it
// early drops the rest.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(ReportPlayer &player, QWidget *parent = nullptr);
    ~ReportPreview() override;

    bool isPreparing() const;
    // Lays out the rest of the report now (as exporting and printing do); false when that failed
    // (the failure is shown and the preview closes).
    bool finishPreparing();
    void done(int result) override;

    // Handlers, also what the toolbar calls.
    void setZoom(double zoom);
    double zoom() const;
    void zoomIn();
    void zoomOut();
    void fitPageWidth();
    void fitWholePage();
    int currentPage() const; // 1-based
    int pageCount() const; // pages shown so far
    void goToPage(int page); // 1-based
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Finds the next text item containing the text, from the last one found; false (and a
    // message) when there is none.
    bool findNext(const QString &text);
    // Asks for a file through the prompter and writes the pages; false when cancelled or failed
    // (the failure is shown).
    bool exportTo(const QString &format);
    // Printing: the print dialog, the default (or the player's) printer, or a given printer.
    bool printWithDialog();
    bool printToDefault();
    void print(QPrinter &printer);
    // Page setup: the dialog, or the settings it would return; the report is prepared again.
    bool pageSetup();
    bool applyPageSetup(const PageSettings &settings);

    PageView *pageView() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *actPrint = nullptr;
    QAction *actPageSetup = nullptr;
    QAction *actExport = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actFirst = nullptr;
    QAction *actPrior = nullptr;
    QAction *actNext = nullptr;
    QAction *actLast = nullptr;
    QAction *actFind = nullptr;
    QAction *actClose = nullptr;
    QComboBox *cbZoom = nullptr;
    QSpinBox *cePage = nullptr;
    QLabel *lblPageCount = nullptr;
    QLineEdit *edFind = nullptr;

private:
    void refresh();
    void updatePageControls();
    void cbZoomActivated(int index);
    void prepareSlice();
    void showPreparedPages();
    void preparationFailed(const QString &message);

    ReportPlayer &m_player;
    PageView *m_view = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_exportMenu = nullptr;
    QTimer *m_prepareTimer = nullptr;
    PageHit m_lastHit;
    QString m_lastFind;
};

// Makes ReportPlayer::showReport() open this preview modally.
void installReportPreview();

} // namespace kx
