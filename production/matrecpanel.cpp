/*
 * The Mat Receiving drop-down panel of a shop-floor transaction. Opening it reads the materials of
 * the current row's work order, sequence and process into the scratch dataset dtTemp. It lists
 * them in a look-up box, fills the top band from the row and resets the fields. Choosing a
 * material copies its description, rate and UOM. It also sets a received quantity: required
 * quantity times the band's process quantity. Closing with OK and a quantity above 0 appends a
 * receipt to the received dataset, then re-reads it and the transaction row. Any close then closes
 * dtTemp and empties the list.
 */
#include "production/matrecpanel.h"

#include "data/numbertext.h"
#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "production/endprocesspanel.h"
#include "production/floorclock.h"
#include "production/floorcommands.h"
#include "production/lookupbox.h"
#include "production/numberedit.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// Display formats given to NumberEdit: two decimals for quantities, four for rates.
const QString kQtyFormat = QStringLiteral("###,###,##0.00");
const QString kRateFormat = QStringLiteral("###,###,##0.0000");

// The material list lives in the data module's shared scratch dataset, so it is closed again when
// the panel closes.
Dataset *materialList()
{
    Tdm *dm = Tdm::instance();
    return dm ? dm->dtTemp : nullptr;
}

// Null gives an empty label rather than "0"; otherwise the whole number is shown with no group
// separators.
QString wholeNumber(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Zero is not blank, so a rate or quantity of 0 still overwrites a field.
bool isBlank(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty();
}

} // namespace

MatRecPanel::MatRecPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlMatRec"));
    buildUi();
}

QString MatRecPanel::materialListSql()
{
    // The three parameters are bound from the current transaction row when the panel opens.
    return QStringLiteral("SELECT KEYID,ITEMCODE,DESCRIPTION1,  DESCRIPTION2,RATE,UOM,MATQTY FROM "
                          "WORKORDERPROCMAT  WHERE FKEYID=:PFKEYID AND PROCESSSQN=:PSQN AND "
                          "PROCESSID=:PPROCESSID  ORDER BY ITEMCODE");
}

QString MatRecPanel::helpText()
{
    // Joined with CRLF; the empty entry becomes a blank line between the two paragraphs.
    return QStringList {
        QStringLiteral("The material quantity and rate will be used to calculate the "),
        QStringLiteral("material cost consume for the process. The rate of material"),
        QStringLiteral("is extracted from predefined work order material table by default"),
        QStringLiteral("but you can change it if required."),
        QStringLiteral("Once material is received, it is considered a consumed and the"),
        QStringLiteral("floor material cost is updated. For any issue occur, you can always"),
        QStringLiteral("delete the received material and system will revert it accordingly."),
        QString(),
        QStringLiteral("For any further information, please refer to the System Guide in Adobe "),
        QStringLiteral("format which you can locate in the Rezudir Ov application folder."),
    }
        .join(QStringLiteral("\r\n"));
}

void MatRecPanel::buildUi()
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);

    QFrame *band = floorBand(this);
    auto *bandLay = new QGridLayout(band);
    bandLay->setContentsMargins(8, 4, 8, 4);
    bandLay->setHorizontalSpacing(8);
    lblwoprocesssqn = floorBandValue(band, "lblwoprocesssqn");
    lblwoprocessid = floorBandValue(band, "lblwoprocessid");
    lblwono = floorBandValue(band, "lblwono");
    lblwomatjobno = floorBandValue(band, "lblwomatjobno");
    lblProcQty = floorBandValue(band, "lblProcQty");
    // Each caption goes in one column and its value in the next, so each band row holds two pairs.
    const auto bandItem = [&](const char *caption, QLabel *value, int row, int col) {
        bandLay->addWidget(new QLabel(QString::fromLatin1(caption), band), row, col);
        bandLay->addWidget(value, row, col + 1);
    };
    bandItem("Sqn", lblwoprocesssqn, 0, 0);
    bandItem("Process ID", lblwoprocessid, 0, 2);
    bandItem("Work Order No", lblwono, 1, 0);
    bandItem("Job No", lblwomatjobno, 1, 2);
    bandItem("Process Qty", lblProcQty, 2, 0);
    // The fourth column takes the spare width, keeping the captions and values packed to the left.
    bandLay->setColumnStretch(3, 1);
    outer->addWidget(band);

    auto *form = new QFormLayout;
    outer->addLayout(form);
    // Tool and status tips are set only for a non-empty hint; the name is always set.
    const auto hinted = [](QWidget *w, const char *name, const QString &hint) {
        w->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) {
            w->setToolTip(hint);
            w->setStatusTip(hint);
        }
    };
    const auto line
        = [&](QLineEdit *&target, const char *name, const char *caption, const QString &hint) {
              target = new QLineEdit(this);
              hinted(target, name, hint);
              form->addRow(QString::fromLatin1(caption), target);
          };
    const auto number = [&](NumberEdit *&target, const char *name, const char *caption,
                            const QString &format, const QString &hint) {
        target = new NumberEdit(format, this);
        hinted(target, name, hint);
        form->addRow(QString::fromLatin1(caption), target);
    };
    line(edwomatuserid, "edwomatuserid", "User ID", QStringLiteral("The receiver of the material"));
    dewomatindatetime = new QDateTimeEdit(this);
    dewomatindatetime->setCalendarPopup(true);
    dewomatindatetime->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    hinted(dewomatindatetime, "dewomatindatetime", QStringLiteral("Received On this date time"));
    form->addRow(QStringLiteral("Mat Received On"), dewomatindatetime);
    edwomatitemcode
        = new LookupBox({{QStringLiteral("ITEMCODE"), QStringLiteral("Item Code")},
                         {QStringLiteral("DESCRIPTION1"), QStringLiteral("Description")},
                         {QStringLiteral("RATE"), QStringLiteral("Rate")},
                         {QStringLiteral("UOM"), QStringLiteral("UOM")},
                         {QStringLiteral("MATQTY"), QStringLiteral("Required Qty")},
                         {QStringLiteral("DESCRIPTION2"), QStringLiteral("Description Line 1")}},
                        QStringLiteral("KEYID"), this);
    hinted(edwomatitemcode, "edwomatitemcode", QStringLiteral("The material received"));
    form->addRow(QStringLiteral("Item Code"), edwomatitemcode);
    connect(edwomatitemcode, &LookupBox::closeUp, this,
            &MatRecPanel::edwomatitemcodePropertiesCloseUp);
    line(edwomatitemdesc, "edwomatitemdesc", "Description",
         QStringLiteral("Description of the item"));
    line(edwomatitemdesc1, "edwomatitemdesc1", "Description Line 1", QString());
    line(edwomatitemuom, "edwomatitemuom", "UOM", QStringLiteral("Unit of measurement"));
    number(cewomatitemrate, "cewomatitemrate", "Rate", kRateFormat,
           QStringLiteral("Rate or unit price of the material"));
    number(cewomatrecqty, "cewomatrecqty", "Received Qty", kQtyFormat,
           QStringLiteral("The quantity of material received"));
    // Uses the end-quantity check: text that is not a number, or 0 and less, is refused and
    // becomes 0.
    cewomatrecqty->validate = &EndProcessPanel::ceEndQtyPropertiesValidate;
    line(edwomatusertext, "edwomatusertext", "User Defined Text",
         QStringLiteral("Free text field to keep any extra text information"));
    number(edwomatusernum, "edwomatusernum", "User Defined Num", kQtyFormat,
           QStringLiteral("Free numeric field to keep any extra numeric information"));

    const PanelButtons panelButtons = addPanelButtons(this, outer);
    btnOK = panelButtons.ok;
    btnCancel = panelButtons.cancel;
    btnHelp = panelButtons.help;

    QWidget *order[] = {edwomatuserid,  edwomatitemcode, edwomatitemdesc, edwomatitemdesc1,
                        edwomatitemuom, cewomatitemrate, cewomatrecqty,   edwomatusertext,
                        edwomatusernum, btnOK,           btnCancel,       btnHelp};
    // The date edit is not in the array, so it is linked by hand between the user ID and the item
    // code.
    setTabOrder(edwomatuserid, dewomatindatetime);
    setTabOrder(dewomatindatetime, edwomatitemcode);
    // Starts at 2 because order[0] to order[1] is covered by the two calls above through the date
    // edit.
    for (size_t i = 2; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(btnOK, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Ok); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Cancel); });
    connect(btnHelp, &QPushButton::clicked, this, &MatRecPanel::btnHelpClick);
}

Dataset *MatRecPanel::received() const
{
    // A dataset set on the panel takes precedence; otherwise dtCoreDet1 of the data module, or
    // null when there is none.
    if (m_received)
        return m_received;
    Tdm *dm = Tdm::instance();
    return dm ? dm->dtCoreDet1 : nullptr;
}

bool MatRecPanel::canOpen(const Dataset &transactions, int row) const
{
    // Out-of-range rows are refused before any value is read.
    return row >= 0 && row < transactions.recordCount()
        && isOnTheFloor(transactions.valueAt(row, QStringLiteral("WOSTATUS")));
}

void MatRecPanel::load(Dataset &transactions)
{
    tvWOTransMatReceivingPropertiesPopup(transactions);
}

bool MatRecPanel::store(Dataset &transactions)
{
    tvWOTransMatReceivingPropertiesCloseQuery(PopupResult::Ok, transactions, received());
    // Always true, so the panel closes whether or not the receipt was stored.
    return true;
}

void MatRecPanel::cancelled(Dataset &transactions)
{
    // Cancel stores nothing but still closes the material list.
    tvWOTransMatReceivingPropertiesCloseQuery(PopupResult::Cancel, transactions, received());
}

void MatRecPanel::tvWOTransMatReceivingPropertiesPopup(Dataset &transactions)
{
    // Without a current row every value is an invalid QVariant, so the parameters are null and the
    // band shows blanks and 0.00.
    const bool onRow = transactions.isActive() && transactions.currentRow() >= 0;
    const auto value = [&](const char *field) {
        return onRow ? transactions.value(QString::fromLatin1(field)) : QVariant();
    };

    // The materials the work order requires for this sequence and process.
    edwomatitemcode->clearList();
    if (Dataset *list = materialList()) {
        try {
            // Closed before its SQL and parameters change, then read in full so that load() sees
            // every row.
            list->close();
            list->clearStatements();
            list->clearParams();
            list->setSelectSql(materialListSql());
            list->setParam(QStringLiteral("PFKEYID"), value("FKEYID"));
            list->setParam(QStringLiteral("PSQN"), value("PROCESSSQN"));
            list->setParam(QStringLiteral("PPROCESSID"), value("PROCESSID"));
            list->open();
            list->fetchAll();
            edwomatitemcode->load(*list);
        } catch (const std::exception &e) {
            prompter().error(errorText(e));
        }
    }

    lblwoprocesssqn->setText(wholeNumber(value("PROCESSSQN")));
    lblwoprocessid->setText(value("PROCESSID").toString());
    lblwono->setText(wholeNumber(value("WORKORDERNO")));
    lblwomatjobno->setText(wholeNumber(value("JOBNO")));
    // Two decimals, for example 12.5 shows as "12.50" and null as "0.00"; the material quantity is
    // later computed from this text.
    lblProcQty->setText(QString::number(value("INQTY").toDouble(), 'f', 2));

    // The receiver always starts as the logged-in user.
    edwomatuserid->setText(session().currentUserId);
    dewomatindatetime->setDateTime(floorNow());
    edwomatitemdesc->clear();
    edwomatitemdesc1->clear();
    edwomatitemuom->clear();
    cewomatitemrate->setValue(0);
    cewomatrecqty->setValue(0);
    edwomatusernum->setValue(0);
    edwomatusertext->clear();
}

// listRow is a row of dtTemp; rows outside the list, or a closed list, change nothing.
void MatRecPanel::edwomatitemcodePropertiesCloseUp(int listRow)
{
    Dataset *list = materialList();
    if (!list || !list->isActive() || listRow < 0 || listRow >= list->recordCount())
        return;
    const auto value = [&](const char *field) {
        return list->valueAt(listRow, QString::fromLatin1(field));
    };
    // Only non-blank values overwrite, so a blank field keeps what the panel already held.
    if (const QVariant v = value("DESCRIPTION1"); !isBlank(v))
        edwomatitemdesc->setText(v.toString());
    if (const QVariant v = value("RATE"); !isBlank(v))
        cewomatitemrate->setValue(v.toDouble());
    if (const QVariant v = value("UOM"); !isBlank(v))
        edwomatitemuom->setText(v.toString());
    if (const QVariant v = value("DESCRIPTION2"); !isBlank(v))
        edwomatitemdesc1->setText(v.toString());
    // The required quantity per unit times the quantity on the floor, as the band shows it.
    if (const QVariant v = value("MATQTY"); !isBlank(v))
        cewomatrecqty->setValue(v.toDouble() * parseNumberText(lblProcQty->text()).value_or(0));
}

bool MatRecPanel::tvWOTransMatReceivingPropertiesCloseQuery(PopupResult result,
                                                            Dataset &transactions,
                                                            Dataset *rec)
{
    bool stored = false;
    const double qty = cewomatrecqty->value();
    // Only OK, a quantity above 0, a received dataset that is open and not being edited, and a
    // current transaction row lead to an append.
    if (result == PopupResult::Ok && qty > 0 && rec && rec->isActive() && !rec->isEditing()
        && transactions.isActive() && transactions.currentRow() >= 0) {
        const double rate = cewomatitemrate->value();
        // A blank band job number stores null; otherwise its integer value.
        const QString job = lblwomatjobno->text();
        try {
            rec->append();
            rec->setValue(QStringLiteral("FKEYID"), transactions.value(QStringLiteral("KEYID")));
            // The box shows the first column, ITEMCODE, of the chosen entry; empty when nothing
            // was chosen.
            rec->setValue(QStringLiteral("ITEMCODE"), edwomatitemcode->currentText());
            rec->setValue(QStringLiteral("DESCRIPTION1"), edwomatitemdesc->text());
            rec->setValue(QStringLiteral("DESCRIPTION2"), edwomatitemdesc1->text());
            rec->setValue(QStringLiteral("UOM"), edwomatitemuom->text());
            rec->setValue(QStringLiteral("MATINDATETIME"), dewomatindatetime->dateTime());
            rec->setValue(QStringLiteral("MATINQTY"), qty);
            // Cost is rate times quantity, for example 2.5 × 4 = 10.
            rec->setValue(QStringLiteral("MATINCOST"), rate * qty);
            rec->setValue(QStringLiteral("RATE"), rate);
            rec->setValue(QStringLiteral("USERID"), edwomatuserid->text());
            rec->setValue(QStringLiteral("JOBNO"),
                          job.isEmpty() ? QVariant() : QVariant(job.toInt()));
            rec->setValue(QStringLiteral("USERTXTFIELD1"), edwomatusertext->text());
            rec->setValue(QStringLiteral("USERNUMFIELD1"), edwomatusernum->value());
            rec->post();
            // Set right after the post, so a failing re-read neither cancels the stored row nor
            // makes the result false.
            stored = true;
            rec->refreshRow();
            transactions.refreshRow(); // its floor material cost follows
        } catch (const std::exception &e) {
            // Nothing was stored: the refused receipt is dropped, so that the next one can be
            // received.
            if (!stored && rec->state() == Dataset::State::Insert)
                rec->cancel();
            prompter().error(errorText(e));
        }
    }
    // Runs for every result, OK, refused or Cancel, so dtTemp is never left open by the panel.
    closeMaterialList();
    return stored;
}

void MatRecPanel::closeMaterialList()
{
    if (Dataset *list = materialList())
        list->close();
    edwomatitemcode->clearList();
}

void MatRecPanel::btnHelpClick()
{
    prompter().information(helpText());
}

} // namespace kx
