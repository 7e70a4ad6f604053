#pragma once

#include "shell/grid/griddecl.h"
#include "shell/grid/popuppanel.h"

#include <QFrame>
#include <QLineEdit>

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace kx {

class Dataset;

// The quantity field of the issue panel: the value through its display format while the field
// does not have the focus, the plain number while it is typed in. Text that is no number counts
// as 0. When the focus moves on to another control of the same window after a change, left()
// is emitted, so that the panel can check the quantity.
class IssueQtyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit IssueQtyEdit(const QString &displayFormat, QWidget *parent = nullptr);

    double value() const;
    // Sets the value; what was typed before no longer counts as a change.
    void setValue(double value);
    // As if the user typed the text into the field.
    void typeText(const QString &text);
    // Typed since the last setValue() or check.
    bool isChanged() const { return m_changed; }
    // Takes what was typed as the value and returns whether it was a change (cleared by this).
    bool takeChange();

signals:
    void left();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showValue();

    QString m_format;
    double m_value = 0;
    bool m_changed = false;
};

// The issue panel (pnlIssue) of the popup-panel form. It drops down from the "Issued Qty" cell
// of a receipt in the item receiving view (the rows it opens on are the receipts, dtMainHdr) and
// issues a quantity of that receipt to a destination on a date: the receipt row is raised by
// the quantity and posted through the view's update statement, and the database records the
// issue. The issues level (dtCoreDet unless told otherwise) is read again afterwards.
//
// Two workstations issuing from the same receipt meet in the database: the update of the one
// that comes second carries a row that is no longer the stored one and is refused. The refusal
// is shown, the pending change of the row dropped and the row read again, so the user sees the
// figures as they now are and can issue again from them.
class IssuePanel : public QFrame, public PopupPanel
{
    Q_OBJECT
public:
    explicit IssuePanel(QWidget *parent = nullptr);

    void setIssues(Dataset *issues) { m_issues = issues; }
    Dataset *issues() const;

    // PopupPanel: opening fills the panel from the receipt; OK issues (a quantity the field's
    // check refuses keeps the panel open); any other closing stores nothing.
    QWidget *widget() override { return this; }
    void load(Dataset &receipts) override;
    bool store(Dataset &receipts) override;
    void cancelled(Dataset &receipts) override;

    QLabel *lblRecqty;
    QLabel *lblIssuedQty;
    QLabel *lblAvailToIssue;
    IssueQtyEdit *ceIssueQty;
    QLineEdit *edIssueTo;
    QToolButton *edIssueToButton; // the ellipsis: the customer picker
    QDateEdit *edIssueDate;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    static QString helpText();
    static QString overIssueMessage()
    {
        return QStringLiteral("Issue more than available is not allowed!");
    }
    // The format of the three quantity labels.
    static QString labelFormat() { return QStringLiteral("###########0.00"); }

    // The panel opens on the focused receipt: received, issued (empty counts as 0) and
    // available in the labels, Issue To emptied, Issue Date today, Issue Qty the full available
    // quantity.
    void tvItemInIssueQtyPropertiesInitPopup(const Dataset &receipts);
    // The check of Issue Qty when it is left after a change: the available quantity is the
    // text of its label (two decimals). A quantity above it or below 0, or a label that is no
    // number, is refused with overIssueMessage() and becomes 0. Returns the refusal text or an
    // empty text.
    QString ceIssueQtyPropertiesValidate(double &value) const;
    // Runs the check on a typed change of Issue Qty (the field's leaving, OK): shows the
    // refusal and sets the quantity to 0. True when there was nothing to refuse.
    bool checkIssueQty();
    // The panel closed. Only with OK and a quantity above 0: the receipt row gets the issue
    // (ISSUEQTY raised, the latest-issue columns set), is posted and read again, and the issues
    // are read again. A refused post is shown, the row's change dropped and the row and the
    // issues read again. True when the issue was stored.
    bool tvItemInIssueQtyPropertiesCloseUp(PopupResult result, Dataset &receipts);
    // The ellipsis of Issue To: the customer picker; on OK the customer's name is the
    // destination.
    void edIssueToPropertiesButtonClick();
    void btnHelpClick();

private:
    void buildUi();
    void reread(Dataset &receipts);
    void reopenIssues();

    Dataset *m_issues = nullptr;
    bool m_open = false;
};

} // namespace kx
