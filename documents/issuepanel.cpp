/*
 * Records a quantity issued from a received row. load shows RECQTY, ISSUEQTY and their difference
 * in read-only labels and proposes that difference as the issue quantity. store checks the typed
 * quantity against the available label. A positive quantity is added to ISSUEQTY, the LASTISSUED
 * fields are written, the row is posted and the issues dataset is reopened. IssueQtyEdit keeps a
 * number apart from its text: the number is formatted when the field is unfocused and plain while
 * it is being typed. The edit signals left when a changed value is left for another control.
 * m_open limits that check to the time between load and store or cancel.
 */
#include "documents/issuepanel.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/formatstring.h"
#include "data/numbertext.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "masters/recordpicker.h"
#include "masters/stdlists.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// Display format of Issue Qty when unfocused; the labels use labelFormat() instead.
const QString kQtyFormat = QStringLiteral("###,###,##0.00");

// Text that cannot be read as a number counts as 0.
double typedNumber(const QString &text)
{
    return parseNumberText(text).value_or(0);
}

// A hint of several lines: the tool tip shows them as lines, the status bar as one line.
void setHint(QWidget *w, const QStringList &lines)
{
    w->setToolTip(lines.join(QLatin1Char('\n')));
    w->setStatusTip(lines.join(QLatin1Char(' ')).simplified());
}

// The workstation's short date format with the full year, so that a typed year is never taken
// for one of another century.
QString dateEditFormat()
{
    // For example, a format with yy becomes one with yyyy, and a format that already has yyyy
    // stays as it is.
    QString f = shortDateFormat();
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

} // namespace

// ---- IssueQtyEdit ------------------------------------------------------------------------

IssueQtyEdit::IssueQtyEdit(const QString &displayFormat, QWidget *parent)
    : QLineEdit(parent)
    , m_format(displayFormat)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited comes only from typing, so setText calls from setValue or showValue never mark a
    // change.
    connect(this, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    showValue();
}

double IssueQtyEdit::value() const
{
    // While focused, the typed text is the value; otherwise the stored number is the value, and
    // the text only shows it formatted.
    return hasFocus() ? typedNumber(text()) : m_value;
}

void IssueQtyEdit::setValue(double value)
{
    m_value = value;
    // A value set from code is no change, so neither takeChange nor focus-out treats it as typed.
    m_changed = false;
    if (hasFocus())
        setText(numberEditText(m_value));
    else
        showValue();
}

void IssueQtyEdit::typeText(const QString &text)
{
    // Counts as typed. When unfocused, the value is taken at once, because no focus-out will read
    // the text.
    setText(text);
    m_changed = true;
    if (!hasFocus())
        m_value = typedNumber(text);
}

// Reads the text into the value if still focused, then returns and clears the flag, so each change
// is reported once.
bool IssueQtyEdit::takeChange()
{
    if (hasFocus())
        m_value = typedNumber(text());
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

void IssueQtyEdit::showValue()
{
    setText(formatFloat(m_format, m_value));
}

void IssueQtyEdit::focusInEvent(QFocusEvent *e)
{
    // Editing starts from the plain number rather than the formatted text, and selecting it all
    // lets typing replace it.
    setText(numberEditText(m_value));
    QLineEdit::focusInEvent(e);
    selectAll();
}

void IssueQtyEdit::focusOutEvent(QFocusEvent *e)
{
    // Only a changed text is read back; an untouched field keeps its stored number, not the
    // two-decimal display.
    if (m_changed)
        m_value = typedNumber(text());
    QLineEdit::focusOutEvent(e);
    showValue();
    // Only a move to another control is leaving the field; a message box or a calendar that
    // comes up over it is not.
    const Qt::FocusReason r = e->reason();
    if (m_changed && r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
        emit left();
}

// ---- IssuePanel --------------------------------------------------------------------------

IssuePanel::IssuePanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlIssue"));
    buildUi();
}

QString IssuePanel::helpText()
{
    return QStringLiteral(
        "The Issue Qty allows is checked against the Available To Issue column.\r\n"
        "The default value of Issue Qty is set to the total qty available to be\r\n"
        "issued. You can enter new qty as per your issueing.\r\n"
        "\r\n"
        "The Issue To column takes any text value. Click on the ellipsis button\r\n"
        "to select a customer to issue to. You can also issue the item to\r\n"
        "production too. It is up to you to enter the destination to issue the\r\n"
        "item.\r\n"
        "\r\n"
        "You are not be able to change any issued details but you can delete\r\n"
        "the issued transaction and issue again with similar issue process.\r\n"
        "\r\n"
        "For any further information, please refer to the System Guide in Adobe \r\n"
        "format which you can locate in the Rezudir Ov application folder.");
}

// The labels are made first, then the editable fields and the panel buttons, with an explicit tab
// order from Issue Qty to Help.
void IssuePanel::buildUi()
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addLayout(form);
    const auto label = [this](const char *name, const QString &hint) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
        setHint(l, {hint});
        return l;
    };
    lblRecqty = label("lblRecqty", QStringLiteral("The received qty"));
    lblIssuedQty = label("lblIssuedQty", QStringLiteral("Total issued quantity"));
    lblAvailToIssue
        = label("lblAvailToIssue", QStringLiteral("Available quantity for next issueing "));
    QFont bold = lblAvailToIssue->font();
    bold.setBold(true);
    lblAvailToIssue->setFont(bold);

    // The editable fields are made first, so that the focus chain starts at Issue Qty.
    ceIssueQty = new IssueQtyEdit(kQtyFormat, this);
    ceIssueQty->setObjectName(QStringLiteral("ceIssueQty"));
    setHint(ceIssueQty,
            {QStringLiteral("The default quantity is the Available To Issue quantity. "),
             QStringLiteral("Any quantity less than zero is not allowed. System will ignore"),
             QStringLiteral("the issue saving process if issue quantity is zero.")});
    edIssueTo = new QLineEdit(this);
    edIssueTo->setObjectName(QStringLiteral("edIssueTo"));
    setHint(edIssueTo,
            {QStringLiteral("The destination to issue. It can be an internal location such as"),
             QStringLiteral("Production department or ship to customer.")});
    edIssueToButton = new QToolButton(this);
    edIssueToButton->setObjectName(QStringLiteral("edIssueToButton"));
    edIssueToButton->setText(QStringLiteral("..."));
    // The ellipsis takes no focus, so clicking it leaves the focus where it was.
    edIssueToButton->setFocusPolicy(Qt::NoFocus);
    edIssueToButton->setToolTip(edIssueTo->toolTip());
    edIssueDate = new QDateEdit(this);
    edIssueDate->setObjectName(QStringLiteral("edIssueDate"));
    edIssueDate->setCalendarPopup(true);
    // Full-year display format (see dateEditFormat).
    edIssueDate->setDisplayFormat(dateEditFormat());
    setHint(edIssueDate, {QStringLiteral("Issued on this date")});

    form->addRow(QStringLiteral("Received Qty"), lblRecqty);
    form->addRow(QStringLiteral("Issued Qty"), lblIssuedQty);
    form->addRow(QStringLiteral("Available To Issue"), lblAvailToIssue);
    form->addRow(QStringLiteral("Issue Qty"), ceIssueQty);
    auto *issueTo = new QHBoxLayout;
    issueTo->setSpacing(0);
    issueTo->addWidget(edIssueTo, 1);
    issueTo->addWidget(edIssueToButton);
    form->addRow(QStringLiteral("Issue To"), issueTo);
    form->addRow(QStringLiteral("Issue Date"), edIssueDate);

    const PanelButtons panelButtons = addPanelButtons(this, outer);
    btnOK = panelButtons.ok;
    btnCancel = panelButtons.cancel;
    btnHelp = panelButtons.help;

    setTabOrder(ceIssueQty, edIssueTo);
    setTabOrder(edIssueTo, edIssueDate);
    setTabOrder(edIssueDate, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);

    // While the panel is closed (after store or cancelled, before the next load), leaving Issue
    // Qty checks nothing.
    connect(ceIssueQty, &IssueQtyEdit::left, this, [this] {
        if (m_open)
            checkIssueQty();
    });
    connect(edIssueToButton, &QToolButton::clicked, this,
            &IssuePanel::edIssueToPropertiesButtonClick);
    connect(btnOK, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Ok); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Cancel); });
    connect(btnHelp, &QPushButton::clicked, this, &IssuePanel::btnHelpClick);
}

// An issues dataset set on the panel comes first. Otherwise the data module's dtCoreDet is used,
// or null when there is no data module.
Dataset *IssuePanel::issues() const
{
    if (m_issues)
        return m_issues;
    Tdm *dm = Tdm::instance();
    return dm ? dm->dtCoreDet : nullptr;
}

void IssuePanel::load(Dataset &receipts)
{
    tvItemInIssueQtyPropertiesInitPopup(receipts);
}

bool IssuePanel::store(Dataset &receipts)
{
    // A quantity typed and not yet checked (OK reached without leaving the field) is checked
    // now; a refused one keeps the panel open with 0.
    if (!checkIssueQty())
        return false;
    // From here, leaving Issue Qty runs no check. The close-up's result is not passed on: store
    // returns true even when the quantity is 0 and nothing is posted.
    m_open = false;
    tvItemInIssueQtyPropertiesCloseUp(PopupResult::Ok, receipts);
    return true;
}

// Nothing is written; the panel only counts as closed.
void IssuePanel::cancelled(Dataset &)
{
    m_open = false;
}

void IssuePanel::tvItemInIssueQtyPropertiesInitPopup(const Dataset &receipts)
{
    // Without an active row with a current position, every figure is 0.
    const bool onRow = receipts.isActive() && receipts.currentRow() >= 0;
    const double received
        = onRow ? receipts.value(QStringLiteral("RECQTY")).toDouble() : 0; // empty: 0
    const double issued = onRow ? receipts.value(QStringLiteral("ISSUEQTY")).toDouble() : 0;
    // For example, received 10 and issued 3.5 give 6.5, which is shown in the labels and proposed
    // as the issue quantity.
    const double available = received - issued;
    lblRecqty->setText(formatFloat(labelFormat(), received));
    lblIssuedQty->setText(formatFloat(labelFormat(), issued));
    lblAvailToIssue->setText(formatFloat(labelFormat(), available));
    edIssueTo->clear();
    edIssueDate->setDate(QDate::currentDate());
    ceIssueQty->setValue(available); // the full value, not the two decimals of the label
    // From here, leaving Issue Qty after a change runs checkIssueQty.
    m_open = true;
}

QString IssuePanel::ceIssueQtyPropertiesValidate(double &value) const
{
    const std::optional<double> available = parseNumberText(lblAvailToIssue->text());
    if (available && value <= *available && value >= 0)
        return QString();
    value = 0;
    return overIssueMessage();
}

bool IssuePanel::checkIssueQty()
{
    // takeChange clears the flag, so an unchanged field passes and the same typed value is checked
    // only once.
    if (!ceIssueQty->takeChange())
        return true;
    double value = ceIssueQty->value();
    const QString refusal = ceIssueQtyPropertiesValidate(value);
    if (refusal.isEmpty())
        return true;
    // The refused quantity is put back as 0 before the error is shown, and false keeps store from
    // going on.
    ceIssueQty->setValue(value);
    prompter().error(refusal);
    return false;
}

// Writes only for OK with a positive quantity on an active current row; every other case returns
// false without touching the row.
bool IssuePanel::tvItemInIssueQtyPropertiesCloseUp(PopupResult result, Dataset &receipts)
{
    const double qty = ceIssueQty->value();
    if (result != PopupResult::Ok || qty <= 0)
        return false;
    if (!receipts.isActive() || receipts.currentRow() < 0)
        return false;
    try {
        // A row already in edit state is reused; otherwise it is put into edit state first.
        if (!receipts.isEditing())
            receipts.edit();
        const double issued = receipts.value(QStringLiteral("ISSUEQTY")).toDouble(); // empty: 0
        // For example, ISSUEQTY 3.5 and a quantity of 2 store 5.5, with LASTISSUEDQTY set to 2.
        receipts.setValue(QStringLiteral("ISSUEQTY"), issued + qty);
        receipts.setValue(QStringLiteral("LASTISSUEDQTY"), qty);
        receipts.setValue(QStringLiteral("LASTISSUEDTO"), edIssueTo->text());
        receipts.setValue(QStringLiteral("LASTISSUEDDATE"), edIssueDate->date());
        // The view's update statement stores it (the database records the issue) and the row
        // is read again with the refresh statement.
        receipts.post();
        reopenIssues();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        // Nothing was stored. A row left pending would be posted again by the grid as soon as
        // the user moves on, and its figures may be another workstation's past: the change is
        // dropped and the row and its issues read as they are now.
        reread(receipts);
        return false;
    }
    return true;
}

// Cancels the pending edit, reads the current row again and reopens the issues. A failure here is
// only shown, since nothing else is left to undo.
void IssuePanel::reread(Dataset &receipts)
{
    try {
        receipts.cancel();
        receipts.refreshRow();
        reopenIssues();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

void IssuePanel::reopenIssues()
{
    // Returns without an issues dataset or without a select statement; otherwise close and open
    // read the issues anew.
    Dataset *ds = issues();
    if (!ds || ds->selectSql().trimmed().isEmpty())
        return;
    ds->close();
    ds->open();
}

void IssuePanel::edIssueToPropertiesButtonClick()
{
    // The picker copies CUSTOMERNAME, which replaces the Issue To text. A cancelled pick leaves
    // what was typed.
    const std::optional<QVariantMap> customer = RecordPicker::choose(
        window(), ListCode::Customer, {QStringLiteral("CUSTOMERNAME")}, PickerListAfter::Close);
    if (customer)
        edIssueTo->setText(customer->value(QStringLiteral("CUSTOMERNAME")).toString());
}

void IssuePanel::btnHelpClick()
{
    // Shows helpText() as an information message; nothing in the panel changes.
    prompter().information(helpText());
}

} // namespace kx
