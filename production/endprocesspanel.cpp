/*
 * Ends a work-order process on the shop floor. The panel shows the current transaction's sequence,
 * process and receive time in a shaded band, and collects end time, quantity, end type, remark and
 * two free fields. load() fills the controls from the current transaction row and reloads the end
 * types; store() runs the close query, which checks the input and calls the UPDATEENDPROCESS
 * procedure with values from the row and the controls. canOpen() admits only rows whose WOSTATUS
 * passes isOnTheFloor(). After a successful call the three core detail datasets are reopened and
 * the transaction row is refreshed.
 */
#include "production/endprocesspanel.h"

#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "production/floorclock.h"
#include "production/floorcommands.h"
#include "production/numberedit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// Used by both the end quantity and the free numeric field.
const QString kQtyFormat = QStringLiteral("###,###,##0.00");

// Null stays null; anything else becomes an int: 12.0 gives 12 and "7" gives 7, while non-numeric
// text gives 0.
QVariant asInteger(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

} // namespace

QFrame *floorBand(QWidget *parent)
{
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("pnlBand"));
    // The Window colour paints only because auto fill is on.
    band->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, QColor(0xdb, 0xe8, 0xf6));
    band->setPalette(pal);
    return band;
}

QLabel *floorBandValue(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    // Selectable, so band values can be copied.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

EndProcessPanel::EndProcessPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlEndProcess"));
    buildUi();
}

QString EndProcessPanel::helpText()
{
    // The lines are joined with CR LF.
    return QStringList {
        QStringLiteral("There are a few options to select to end a process. "),
        QStringLiteral("  1] Complete - To complete a process with good output quantity."),
        QStringLiteral("  2] In Process - To stop a process and restart it in next"),
        QStringLiteral("     working day. To record accurate timing for process cost"),
        QStringLiteral("     calculation. Good for job to build item that span many"),
        QStringLiteral("     working days."),
        QStringLiteral("  3] Reject - To record process reject."),
        QStringLiteral("  4] Scrap - To record process scrap."),
        QString(),
        QStringLiteral("For any further information, please refer to the System Guide in Adobe "),
        QStringLiteral("format which you can locate in the Rezudir Ov application folder."),
    }
        .join(QStringLiteral("\r\n"));
}

void EndProcessPanel::buildUi()
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);

    QFrame *band = floorBand(this);
    auto *bandLay = new QHBoxLayout(band);
    bandLay->setContentsMargins(8, 4, 8, 4);
    lblSqn = floorBandValue(band, "lblSqn");
    lblProcessID = floorBandValue(band, "lblProcessID");
    lblReceivedOn = floorBandValue(band, "lblReceivedOn");
    bandLay->addWidget(new QLabel(QStringLiteral("Sqn"), band));
    bandLay->addWidget(lblSqn);
    bandLay->addSpacing(10);
    bandLay->addWidget(new QLabel(QStringLiteral("Process ID"), band));
    bandLay->addWidget(lblProcessID, 1);
    bandLay->addSpacing(10);
    bandLay->addWidget(new QLabel(QStringLiteral("Received On"), band));
    bandLay->addWidget(lblReceivedOn);
    outer->addWidget(band);

    auto *form = new QFormLayout;
    outer->addLayout(form);
    const auto hinted = [](QWidget *w, const char *name, const QString &hint) {
        w->setObjectName(QString::fromLatin1(name));
        w->setToolTip(hint);
        w->setStatusTip(hint);
    };
    edUserID = new QLineEdit(this);
    hinted(edUserID, "edUserID", QStringLiteral("The user to end this process"));
    form->addRow(QStringLiteral("User ID"), edUserID);
    deEndDate = new QDateTimeEdit(this);
    deEndDate->setCalendarPopup(true);
    // The date-time shows in the current locale's short format.
    deEndDate->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    hinted(deEndDate, "deEndDate", QStringLiteral("Ended On this date time"));
    form->addRow(QStringLiteral("End Process Date Time"), deEndDate);
    ceEndQty = new NumberEdit(kQtyFormat, this);
    hinted(ceEndQty, "ceEndQty", QStringLiteral("End quantity of this process"));
    // Quantities are checked by the static validator below.
    ceEndQty->validate = &EndProcessPanel::ceEndQtyPropertiesValidate;
    form->addRow(QStringLiteral("End Process Qty"), ceEndQty);
    cbEndType = new QComboBox(this);
    cbEndType->setEditable(true);
    // Editable without insertion: a typed end type is sent as currentText() but never added to the
    // items.
    cbEndType->setInsertPolicy(QComboBox::NoInsert);
    hinted(cbEndType, "cbEndType",
           QStringLiteral("Process end type. It can be Complete, Reject, Record Duration,..etc."));
    form->addRow(QStringLiteral("End Process type"), cbEndType);
    beRemark = new QPlainTextEdit(this);
    beRemark->setTabChangesFocus(true);
    beRemark->setFixedHeight(52);
    hinted(beRemark, "beRemark", QStringLiteral("Remark or reject reasons"));
    form->addRow(QStringLiteral("Remark"), beRemark);
    edUserText = new QLineEdit(this);
    hinted(edUserText, "edUserText",
           QStringLiteral("Free text field to keep any extra text information"));
    form->addRow(QStringLiteral("User Defined Text"), edUserText);
    ceUserNum = new NumberEdit(kQtyFormat, this);
    hinted(ceUserNum, "ceUserNum",
           QStringLiteral("Free numeric field to keep any extra numeric information"));
    form->addRow(QStringLiteral("User Defined Num"), ceUserNum);

    const PanelButtons panelButtons = addPanelButtons(this, outer);
    btnOK = panelButtons.ok;
    btnCancel = panelButtons.cancel;
    btnHelp = panelButtons.help;

    QWidget *order[] = {edUserID,   deEndDate, ceEndQty, cbEndType, beRemark,
                        edUserText, ceUserNum, btnOK,    btnCancel, btnHelp};
    // Links each widget to the next: ten widgets, nine calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(btnOK, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Ok); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Cancel); });
    connect(btnHelp, &QPushButton::clicked, this, &EndProcessPanel::btnHelpClick);
}

bool EndProcessPanel::canOpen(const Dataset &transactions, int row) const
{
    // The row is range-checked before WOSTATUS is read; -1 or a row past the end gives false.
    return row >= 0 && row < transactions.recordCount()
        && isOnTheFloor(transactions.valueAt(row, QStringLiteral("WOSTATUS")));
}

void EndProcessPanel::load(Dataset &transactions)
{
    tvWOTransEndProcessPropertiesPopup(transactions);
}

bool EndProcessPanel::store(Dataset &transactions)
{
    tvWOTransEndProcessPropertiesCloseQuery(PopupResult::Ok, transactions);
    return true;
}

// Fails on text that is not a number or on a quantity not above zero, resetting value to 0: -3
// gives 0 and the zero message, 5 gives an empty string, which accepts. The text argument is
// ignored.
QString EndProcessPanel::ceEndQtyPropertiesValidate(const QString &, bool isNumber, double &value)
{
    if (!isNumber) {
        value = 0;
        return invalidQtyMessage();
    }
    if (value <= 0) {
        value = 0;
        return zeroQtyMessage();
    }
    return QString();
}

void EndProcessPanel::tvWOTransEndProcessPropertiesPopup(Dataset &transactions)
{
    // Without an active dataset on a row every value is null and the band labels go blank.
    const bool onRow = transactions.isActive() && transactions.currentRow() >= 0;
    const auto value = [&](const char *field) {
        return onRow ? transactions.value(QString::fromLatin1(field)) : QVariant();
    };
    const QVariant sqn = value("PROCESSSQN");
    // A null sequence shows blank; 3.0 shows "3".
    lblSqn->setText(sqn.isNull() ? QString() : QString::number(sqn.toLongLong()));
    lblProcessID->setText(value("PROCESSID").toString());
    lblReceivedOn->setText(onRow ? transactions.displayText(QStringLiteral("INDATETIME"))
                                 : QString());

    // Each showing resets the inputs; with quantity 0 the close query refuses OK until a positive
    // quantity is entered.
    deEndDate->setDateTime(floorNow());
    ceEndQty->setValue(0);
    beRemark->clear();
    edUserText->clear();
    ceUserNum->setValue(0);
    const QString receiver = value("USERID").toString();
    // The row's own user, else the session's current user.
    edUserID->setText(receiver.isEmpty() ? session().currentUserId : receiver);

    // The end types as they are now (the Finalize submenu keeps those of start-up).
    cbEndType->clear();
    if (Tdm *dm = Tdm::instance())
        cbEndType->addItems(LoadProcessEndTypes(*dm));
    // No end types leaves the edit text blank, so OK stops at the blank type message.
    if (cbEndType->count() > 0)
        cbEndType->setCurrentIndex(0);
    else
        cbEndType->clearEditText();
}

QVariantList EndProcessPanel::endProcessArguments(const Dataset &transactions) const
{
    const auto row = [&](const char *field) {
        return transactions.value(QString::fromLatin1(field));
    };
    // Fifteen values by position, no names; JOBNO and WORKORDERNO go through asInteger() so null
    // stays null.
    return {row("KEYID"),
            deEndDate->dateTime(),
            ceEndQty->value(),
            cbEndType->currentText(),
            beRemark->toPlainText(),
            asInteger(row("JOBNO")),
            edUserText->text(),
            ceUserNum->value(),
            edUserID->text(),
            asInteger(row("WORKORDERNO")),
            row("ITEMCODE"),
            row("DESCRIPTION1"),
            row("BUYPRICE"),
            row("UOM"),
            row("LASTID")};
}

bool EndProcessPanel::tvWOTransEndProcessPropertiesCloseQuery(PopupResult result,
                                                              Dataset &transactions)
{
    // Cancel or a quantity not above zero returns false without a message here.
    if (result != PopupResult::Ok || ceEndQty->value() <= 0)
        return false;
    if (cbEndType->currentText().isEmpty()) {
        prompter().information(blankTypeMessage());
        return false;
    }
    Tdm *dm = Tdm::instance();
    // Nothing is called without a data module or a current transaction row.
    if (!dm || !transactions.isActive() || transactions.currentRow() < 0)
        return false;
    if (!callFloorProcedure(*dm, QStringLiteral("UPDATEENDPROCESS"),
                            endProcessArguments(transactions)))
        return false;
    // The new output, and the totals the database computed, show.
    try {
        // Each detail is closed and reopened only when it has a select statement; one without
        // stays closed.
        for (Dataset *detail : {dm->dtCoreDet, dm->dtCoreDet1, dm->dtCoreDet2}) {
            detail->close();
            if (!detail->selectSql().isEmpty())
                detail->open();
        }
        // A failure while reloading is shown but the result stays true, since the procedure has
        // already run.
        transactions.refreshRow();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    return true;
}

void EndProcessPanel::btnHelpClick()
{
    prompter().information(helpText());
}

} // namespace kx
