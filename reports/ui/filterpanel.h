#pragma once

#include "shell/grid/popuppanel.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace kx {

class Dataset;
class Tdm;

// Fills box with the user names of every report data source of dm (fixed and defined), sorted
// as the data source box shows them, in one update.
void FillDataSourceNames(Tdm &dm, QComboBox *box);

// The filter-and-order panel (pnlFilters) that drops down from the "Filters And Orders" cells
// of the report catalogue: the user picks a report data source, sort columns and filter
// conditions; LoadStep fills it from the focused row's RPTFILTER when the popup opens and
// StoreStep writes the text back when it closes with OK, after trying it. It drops down as a
// PopupPanel over the rows of the column it is attached to.
class FilterPanel : public QFrame, public PopupPanel
{
    Q_OBJECT
public:
    enum class Result { Cancel, Confirm };
    // Columns of the filter grid cvFilter, in order.
    enum FilterColumnIndex {
        cvFilterColumn,
        cvFilterMathOpt,
        cvFilterValue,
        cvFilterOpt,
        gcOriginalCol,
        cvFilterDS,
        FilterColumnCount
    };

    // Fills the data source box (FillDataSourceNames) at once.
    explicit FilterPanel(Tdm &dm, QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *cbDS;
    QLabel *lblDS;
    QTreeWidget *cxlvColumns;
    QTreeWidget *cxlvOrder;
    QFrame *cxFilter;
    QTableWidget *cvFilter;
    QPushButton *jvbtnOk;
    QPushButton *jvbtnCancel;
    QPushButton *JvXPButton1;
    QLabel *sbStatus;
    QMenu *pmColumns;
    QAction *pmiSortColumn;
    QAction *pmiFilterColumn;
    QMenu *pmOrder;
    QAction *pmiDeleteSort;
    QMenu *pmFilter;
    QAction *pmiDeleteFilter;

    // Selects item index of the data source box and lists that data source's filter columns;
    // shows the not-found message when there is no report data source of that name.
    void ListFilterColumns(int index);
    // The user chose another data source: sort list and filter grid are cleared.
    void cbDSChange(int index);
    // Right-click on the available columns: "Sort this column" only for sortable columns.
    void pmColumnsPopup();
    void pmiSortColumnClick();
    void pmiFilterColumnClick();
    void pmiDeleteSortClick();
    void pmiDeleteFilterClick();
    void JvXPButton1Click();
    void jvbtnOkClick();
    void jvbtnCancelClick();

    // Popup opens: fills the panel from the text and resets the result to cancel.
    void LoadText(const QString &text);
    void LoadStep(Dataset *row);
    // The lines the panel stands for, as they are stored.
    QStringList BuildLines() const;
    // Popup closes: with a confirmed result, stores the text in the row's RPTFILTER after
    // trying it, or refuses it with a message and leaves the row's text as it was.
    void StoreStep(Dataset *row);

    Result result() const { return m_result; }
    void setResult(Result r) { m_result = r; }

    // Rows of the filter grid and items of the sort list, for the host and for tests.
    int filterRowCount() const;
    QString filterCell(int row, FilterColumnIndex column) const;
    void setFilterCell(int row, FilterColumnIndex column, const QString &text);

    // The popup panel: load and store steps on the row, OK and Cancel close the popup.
    QWidget *widget() override { return this; }
    void load(Dataset &rows) override { LoadStep(&rows); }
    bool store(Dataset &rows) override;

    // The panel's designed size, which the popup frame takes.
    QSize sizeHint() const override { return QSize(489, 345); }
    bool hasHeightForWidth() const override { return false; }

    static QString helpText();
    static QString refusalMessage();

signals:
    // OK or Cancel was pressed: the popup showing the panel closes (and runs StoreStep).
    void closeRequested();

private:
    void buildUi();
    void clearFilterRows();
    void appendFilterRow(const QStringList &cells);

    Tdm &m_dm;
    Result m_result = Result::Cancel;
};

} // namespace kx
