#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

class ReportBand;
class ReportDataSource;
class ReportDocument;

// Writing an expression (or the text of a text object, with expressions in square brackets):
// the data sets' fields, the report's variables, the aggregates and the script functions with
// their declaration, category and description, inserted with a double click. OK accepts only
// an expression that checks; Check says what is wrong.
class ExpressionEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Expression, Text };

    ExpressionEditor(const ReportDocument &layout,
                     const QList<ReportDataSource *> &sources,
                     Mode mode,
                     const ReportBand *host = nullptr,
                     QWidget *parent = nullptr);

    void setExpression(const QString &expression);
    QString expression() const;
    // The problem with the expression as it stands; empty when it is sound.
    QString problem() const;
    // What the Check button does: says whether it is sound; true when it is.
    bool check();
    void accept() override;

    // Inserts what an item of the list stands for at the cursor.
    void insertItem(QTreeWidgetItem *item);
    QTreeWidgetItem *findItem(const QString &text) const;

    QTreeWidget *tvItems = nullptr;
    QPlainTextEdit *edExpression = nullptr;
    QLabel *lblDeclaration = nullptr;
    QLabel *lblDescription = nullptr;
    QPushButton *btnCheck = nullptr;

    enum Role { InsertRole = Qt::UserRole + 1, DeclarationRole, DescriptionRole };

private:
    void fillItems();
    void showItem(QTreeWidgetItem *item);

    const ReportDocument &m_layout;
    QList<ReportDataSource *> m_sources;
    Mode m_mode;
    const ReportBand *m_host;
};

// The text shown for a script function category: "ctConv - conversion".
QString functionCategoryTitle(const QString &category);

} // namespace kx
