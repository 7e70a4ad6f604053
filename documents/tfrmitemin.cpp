/*
 * Builds the item receiving editor over one ITEMIN row. The constructor lays out the receipt
 * fields and a read-only issue history, all bound to the frame's header dataset. receiptStatements
 * supplies the SQL that inserts and updates the row, and ownStatements returns the same
 * statements, so the window and programs posting without it store receipts alike. receiptRefusal
 * backs the frame's header refusal hook by checking the required values. The Receive Qty edit runs
 * edRecQtyPropertiesValidate, which refuses quantities below what has already been issued.
 */
#include "documents/tfrmitemin.h"

#include "data/dataset.h"
#include "documents/dbcontrols.h"
#include "masters/stdlists.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kx {

Tfrmitemin::Tfrmitemin(QWidget *owner, const EditorParams &params)
    : EditorFrame(owner, params)
{
    setObjectName(QStringLiteral("frmitemin"));
    buildFields();
}

EditorStatements Tfrmitemin::ownStatements() const
{
    return receiptStatements();
}

EditorStatements Tfrmitemin::receiptStatements()
{
    EditorStatements st;
    st.headerTable = QStringLiteral("ITEMIN");
    // A new receipt starts with nothing issued: ISSUEQTY and LASTISSUEDQTY are 0, LASTISSUEDTO is
    // empty and KEYFOLDER is 1, so none of these is bound from the form, and LASTISSUEDDATE is
    // left out of the insert.
    st.headerInsert = QStringLiteral(
        "INSERT INTO ITEMIN(KEYID,ITEMCODE,RECDATE,DESCRIPTION1,UNITPRICE, UOM,RECFROM,RECQTY,"
        "ISSUEQTY,LASTISSUEDTO,LASTISSUEDQTY,KEYFOLDER)  VALUES(:KEYID,:ITEMCODE,:RECDATE,"
        ":DESCRIPTION1,:UNITPRICE, :UOM,:RECFROM,:RECQTY,0,'',0,1) ");
    // The update writes the issue-history columns back as the row holds them, so values shown only
    // in the read-only labels are kept as they are.
    st.headerSetList = QStringLiteral(
        "ITEMCODE=:ITEMCODE,RECDATE=:RECDATE,DESCRIPTION1=:DESCRIPTION1,UNITPRICE=:UNITPRICE, "
        "UOM=:UOM ,RECFROM=:RECFROM,RECQTY=:RECQTY,ISSUEQTY=:ISSUEQTY,  "
        "LASTISSUEDTO=:LASTISSUEDTO,LASTISSUEDQTY=:LASTISSUEDQTY,"
        "LASTISSUEDDATE=:LASTISSUEDDATE ");
    return st;
}

QString Tfrmitemin::receiptRefusal()
{
    Dataset *hdr = headerDataset();
    QStringList missing;
    QWidget *first = nullptr;
    // Adds one line for each failing check and remembers only the first failing field, so focus
    // goes to the earliest problem in check order (item code, date, quantity).
    const auto refuse = [&](bool wrong, DbEdit *field, const QString &why) {
        if (!wrong)
            return;
        missing << QStringLiteral("- ") + why;
        if (!first)
            first = field;
    };
    // A code made only of spaces counts as missing, because the value is trimmed before the empty
    // test.
    refuse(hdr->value(QStringLiteral("ITEMCODE")).toString().trimmed().isEmpty(), edItemCode,
           QStringLiteral("enter the Item Code of the item received"));
    refuse(hdr->value(QStringLiteral("RECDATE")).isNull(), edRecDate,
           QStringLiteral("enter the Receive Date"));
    const QVariant qty = hdr->value(QStringLiteral("RECQTY"));
    // Both a null quantity and any value of 0 or below are refused, so 0 or -5 each add the
    // quantity line.
    refuse(qty.isNull() || qty.toDouble() <= 0, edRecQty,
           QStringLiteral("enter a Receive Qty greater than 0"));
    if (missing.isEmpty())
        return QString();
    // first is always set here, because each entry in missing is added together with its field.
    first->setFocus();
    // The text is the heading followed by one "- " reason per line, for example the heading and
    // then "- enter the Receive Date".
    return (QStringList {refusalHeading()} + missing).join(QLatin1Char('\n'));
}

QString Tfrmitemin::edRecQtyPropertiesValidate(QVariant &value) const
{
    const QVariant issued = headerDataset()->value(QStringLiteral("ISSUEQTY"));
    // With no issued total to compare against, any quantity passes.
    if (issued.isNull())
        return QString();
    // With 30 issued, entering 25 sets the value to 0 and returns the message; 30 itself is
    // accepted, since only strictly smaller values fail.
    if (value.toDouble() < issued.toDouble()) {
        // value is passed by reference, so the edit receives 0 in place of the refused quantity.
        value = 0;
        return receiveQtyMessage();
    }
    return QString();
}

void Tfrmitemin::buildFields()
{
    Dataset *hdr = headerDataset();
    auto *outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(12, 10, 12, 8);

    lblTitle = addRaisedTitle(outer, QStringLiteral("Item Receiving"), 1.5);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(14);
    outer->addLayout(form);
    // Each edit is bound to its header column, named, added as a form row and registered with its
    // hint; rows appear in call order.
    const auto edit = [&](DbEdit *&target, const char *name, const char *column, FieldKind kind,
                          const char *caption, const QString &hint) {
        target = new DbEdit(hdr, QString::fromLatin1(column), kind, headerArea());
        target->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(caption), target);
        registerField(target, hint);
    };
    edit(edRecDate, "edRecDate", "RECDATE", FieldKind::Date, "Receive Date",
         QStringLiteral("Received on this date"));
    edit(edItemCode, "edItemCode", "ITEMCODE", FieldKind::Text, "Item Code",
         RecordPicker::fieldHint());
    edit(edDescription, "edDescription", "DESCRIPTION1", FieldKind::Text, "Description",
         QStringLiteral("The description of this item"));
    edit(edUnitPrice, "edUnitPrice", "UNITPRICE", FieldKind::Number, "Unit Price",
         QStringLiteral("Unit price of this item for current receiving"));
    edit(edUOM, "edUOM", "UOM", FieldKind::Text, "UOM", QStringLiteral("Unit of measurement"));
    edit(edRecFrom, "edRecFrom", "RECFROM", FieldKind::Text, "Receive From",
         QStringLiteral("The source of this item received from"));
    edit(edRecQty, "edRecQty", "RECQTY", FieldKind::Number, "Receive Qty",
         QStringLiteral("The quantity of this receiving"));
    edUnitPrice->setDisplayFormat(QStringLiteral("###,###,##0.0000"));
    edRecQty->setDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The lambda calls the member, so the check reads the header row's ISSUEQTY at the moment the
    // field is left.
    edRecQty->validate = [this](QVariant &value) {
        return edRecQtyPropertiesValidate(value);
    };

    // The first name of each pair is the list's column and the second the receipt's, so picking an
    // item also copies its BUYPRICE into UNITPRICE.
    addPicker(edItemCode, ListCode::Item,
              {{QStringLiteral("ITEMCODE"), QStringLiteral("ITEMCODE")},
               {QStringLiteral("DESCRIPTION1"), QStringLiteral("DESCRIPTION1")},
               {QStringLiteral("BUYPRICE"), QStringLiteral("UNITPRICE")},
               {QStringLiteral("UOM"), QStringLiteral("UOM")}});
    // Picking a supplier fills RECFROM with its name.
    addPicker(edRecFrom, ListCode::Supplier,
              {{QStringLiteral("SUPPLIERNAME"), QStringLiteral("RECFROM")}});

    gbIssueHistory = new QGroupBox(QStringLiteral("Issueing History (Read Only)"), headerArea());
    gbIssueHistory->setObjectName(QStringLiteral("gbIssueHistory"));
    auto *history = new QFormLayout(gbIssueHistory);
    const auto label = [&](DbLabel *&target, const char *name, const char *column,
                           const char *caption, const QString &format, const QString &hint) {
        target = new DbLabel(hdr, QString::fromLatin1(column), format, gbIssueHistory);
        target->setObjectName(QString::fromLatin1(name));
        target->setToolTip(hint);
        target->setStatusTip(hint);
        history->addRow(QString::fromLatin1(caption), target);
    };
    // Both quantity labels share the format of the Receive Qty edit; the date and destination
    // labels get no format.
    const QString qty = QStringLiteral("###,###,##0.00");
    label(lblIssueQty, "lblIssueQty", "ISSUEQTY", "Total Issued Qty", qty,
          QStringLiteral("Total quantity issued by this received transaction"));
    label(lblLastIssuedQty, "lblLastIssuedQty", "LASTISSUEDQTY", "Last Issued Qty", qty,
          QStringLiteral("Last issued qty by this received transaction"));
    label(lblLastIssuedDate, "lblLastIssuedDate", "LASTISSUEDDATE", "Last Issued Date", QString(),
          QStringLiteral("Last Issued date by this received transaction"));
    label(lblLastIssuedTo, "lblLastIssuedTo", "LASTISSUEDTO", "Last Issued To", QString(),
          QStringLiteral("The destination of last issued by this received transaction"));
    outer->addWidget(gbIssueHistory);
    outer->addStretch(1);
    resize(520, 470);
}

} // namespace kx
