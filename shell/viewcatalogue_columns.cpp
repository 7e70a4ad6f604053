// Columns and footer summaries of every level of the view catalogue, in display order:
// "shown" columns are visible as designed, "hidden" ones can be added through the column
// chooser, "never" ones are read and used but cannot be shown.
#include "shell/viewcatalogue.h"

#include <QHash>

namespace kx::catalogue {

namespace {

using Cols = QList<ViewColumn>;
using Sums = QList<ViewSummary>;

// Footer formats shared by many levels: a row count and a two-decimal money total.
const QString kLines = QStringLiteral("Line(s): 0");
const QString kTotal = QStringLiteral("Total: ###,###,##0.00");

// Makes a shown column; its caption stays empty when none is given, in which case ViewColumn shows
// the field name.
ViewColumn S(const char *field, const char *caption = "")
{
    ViewColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromLatin1(caption);
    return c;
}

// Captions of the hidden columns that have none of their own, as the column chooser and the
// group rows show them.
QString readableCaption(const QString &field)
{
    // Built once, on the first call, by an immediately invoked lambda; later calls only look up.
    static const QHash<QString, QString> captions = [] {
        QHash<QString, QString> m;
        const char *pairs[][2] = {
            {"ADD1", "Address Line 1"},
            {"ADD2", "Address Line 2"},
            {"ADD3", "Address Line 3"},
            {"BALANCE", "Balance"},
            {"BALANCEAMOUNT", "Balance Amt"},
            {"BILLTOADD1", "Bill To Address Line 1"},
            {"BILLTOADD2", "Bill To Address Line 2"},
            {"BILLTOADD3", "Bill To Address Line 3"},
            {"DEPARTMENT", "Department"},
            {"DEPOSIT", "Deposit"},
            {"DESCRIPTION1", "Description"},
            {"DESCRIPTION2", "Description 2"},
            {"DISCOUNT", "Discount"},
            {"EMAIL", "Email Address"},
            {"FAXNO", "Fax #"},
            {"INVMONTH", "Month"},
            {"INVSTATUS", "Status"},
            {"INVYEAR", "Year"},
            {"ISSUEAMOUNT", "Issued Amt"},
            {"ISSUEMONTH", "Issued Month"},
            {"ISSUEYEAR", "Issued Year"},
            {"ITEMCATEGORY", "Item Category"},
            {"ITEMCODE", "Item Code"},
            {"ITEMTYPE", "Item Type"},
            {"LASTISSUEDDATE", "Last Issued Date"},
            {"LASTISSUEDQTY", "Last Issued Qty"},
            {"LASTISSUEDTO", "Last Issued To"},
            {"MINSTKQTY", "Min Stock Qty"},
            {"NETAMOUNT", "Net Amount"},
            {"PAYMETHOD", "Payment Method"},
            {"PAYMONTH", "Payment Month"},
            {"PAYTYPE", "Payment Type"},
            {"PAYYEAR", "Payment Year"},
            {"PHOTO", "Photo"},
            {"RECAMOUNT", "Received Amt"},
            {"RECFROM", "Received From"},
            {"RECMONTH", "Received Month"},
            {"RECYEAR", "Received Year"},
            {"REMARK", "Remark"},
            {"SALESPERSON", "Sales Person"},
            {"SHIPDATE", "Ship Date"},
            {"SHIPMONTH", "Ship Month"},
            {"SHIPPINGFEE", "Shipping Fee"},
            {"SHIPTERM", "Ship Term"},
            {"SHIPTOADD1", "Ship To Address Line 1"},
            {"SHIPTOADD2", "Ship To Address Line 2"},
            {"SHIPTOADD3", "Ship To Address Line 3"},
            {"SHIPTONAME", "Ship To Name"},
            {"SHIPVIA", "Ship Via"},
            {"SHIPYEAR", "Ship Year"},
            {"TAX1", "Tax 1"},
            {"TAX2", "Tax 2"},
            {"TERMS", "Terms"},
            {"TOTALPAID", "Total Paid"},
            {"TRANTYPE", "Transaction Type"},
            {"UNITPRICE", "Unit Price"},
            {"USERLEVEL", "User Level"},
            {"VATTAX", "VAT Tax"},
            {"WEBSITE", "Web Site"},
        };
        // Keys and captions are read as Latin-1; a repeated field would keep the last caption
        // inserted.
        for (const auto &p : pairs)
            m.insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
        return m;
    }();
    // Unknown fields give an empty QString, so the column keeps an empty caption.
    return captions.value(field);
}

// Makes a hidden column that can be added through the column chooser. A caption given by the
// caller wins; otherwise the table supplies one. Example: H("FAXNO") gets "Fax #", while H("UOM")
// stays without a caption because UOM has no entry.
ViewColumn H(const char *field, const char *caption = "")
{
    ViewColumn c = S(field, caption);
    c.visibility = ColumnVisibility::Hidden;
    if (c.caption.isEmpty())
        c.caption = readableCaption(c.field);
    return c;
}

// Makes a column that is read but never shown; no caption is looked up.
ViewColumn N(const char *field)
{
    ViewColumn c = S(field);
    c.visibility = ColumnVisibility::Never;
    return c;
}

// These modifiers take a column by value and return the changed copy, so they nest, as in
// memo(H("REMARK")) or minWidth(S(...), 80).
ViewColumn memo(ViewColumn c)
{
    c.editor = EditorKind::Memo;
    return c;
}

ViewColumn minWidth(ViewColumn c, int w)
{
    c.minWidth = w;
    return c;
}

// An action column has no field and carries a component name instead; it is kept out of grouping.
ViewColumn action(const char *name, const char *caption)
{
    ViewColumn c;
    c.name = QString::fromLatin1(name);
    c.caption = QString::fromLatin1(caption);
    c.editor = EditorKind::Action;
    c.groupable = false;
    return c;
}

// The issued-quantity column of view 400 and the filter columns of the report views open the
// panels of the popup-panel form.
ViewColumn popup(ViewColumn c)
{
    // Only the editor kind changes, so popup can wrap any shown or hidden column.
    c.editor = EditorKind::Popup;
    return c;
}

// A popup column that can be used in the default folder only (the issued quantity).
ViewColumn defaultFolderOnly(ViewColumn c)
{
    // Independent of the editor kind; view 400 combines it with popup for ISSUEQTY.
    c.defaultFolderOnly = true;
    return c;
}

// Turns the column into a fixed list of three duration units, replacing its editor kind; it is
// used for the UOM of the Process level.
ViewColumn uomList(ViewColumn c)
{
    c.editor = EditorKind::FixedList;
    c.items = {QStringLiteral("Minutes"), QStringLiteral("Hours"), QStringLiteral("Days")};
    return c;
}

// Each field becomes a hidden column captioned from readableCaption, in the order given.
Cols hidden(std::initializer_list<const char *> fields)
{
    Cols out;
    for (const char *f : fields)
        out << H(f);
    return out;
}

// Aggregate initialization follows the member order: kind, field, format.
ViewSummary cnt(const char *field, const QString &format)
{
    return {SummaryKind::Count, QString::fromLatin1(field), format};
}

ViewSummary sum(const char *field, const QString &format)
{
    return {SummaryKind::Sum, QString::fromLatin1(field), format};
}

// Holds the columns, footer summaries and group-row summaries of one grid level, copied as a whole
// into a ViewDecl or ViewDetail.
struct LevelColumns
{
    Cols columns;
    Sums footer;
    Sums groupRow;
};

// Holds one entry per component name, matching the name of a view or detail in the catalogue.
// Column order is display order, and the Cols lists are joined with +. A level whose name is
// absent here gets no columns, footer or group row.
QHash<QString, LevelColumns> buildColumns()
{
    QHash<QString, LevelColumns> m;
    // Turns a literal name into the QString key.
    const auto key = [](const char *n) {
        return QString::fromLatin1(n);
    };

    // Customer lists shown columns first, then hidden address and contact fields, then KEYID and
    // KEYFOLDER, which are read but never shown; one footer counts the rows.
    m[key("tvCustomer")]
        = {Cols {S("CUSTOMERNAME", "Customer Name"), S("CONTACT", "Contact Person"),
                 S("TELNO", "Tel #"), S("TERMS", "Terms"), S("GROUPING", "Grouping")}
               + hidden({"BILLTOADD1", "BILLTOADD2", "BILLTOADD3", "FAXNO", "EMAIL", "SHIPTONAME",
                         "SHIPTOADD1", "SHIPTOADD2", "SHIPTOADD3", "WEBSITE"})
               + Cols {N("KEYID"), N("KEYFOLDER")},
           {cnt("CUSTOMERNAME", kLines)},
           {}};
    // Item Master also reads TAXABLE without ever showing it.
    m[key("tvItem")]
        = {Cols {S("ITEMCODE", "Item Code"), S("DESCRIPTION1", "Description"),
                 S("SELLPRICE", "Selling Price"), S("BUYPRICE", "Buying Price")}
               + hidden({"ITEMTYPE", "ITEMCATEGORY", "DESCRIPTION2", "UOM", "MINSTKQTY"})
               + Cols {N("KEYID"), N("TAXABLE"), N("KEYFOLDER")},
           {cnt("ITEMCODE", kLines)},
           {}};
    // Sales Person hides only PHOTO; its COMMRATE gets a percent format in the catalogue.
    m[key("tvSalesPerson")]
        = {Cols {S("SALESPERSON", "Sales Person"), S("COMMRATE", "Comm Rate"), S("TELNO", "Tel #"),
                 S("MOBILENO", "Mobile #"), S("EMAIL", "Email Address")}
               + hidden({"PHOTO"}) + Cols {N("KEYID"), N("KEYFOLDER")},
           {cnt("SALESPERSON", kLines)},
           {}};
    m[key("tvSupplier")]
        = {Cols {S("SUPPLIERNAME", "Supplier Name"), S("CONTACT", "Contact Person"),
                 S("TELNO", "Tel #"), S("FAXNO", "Fax #"), S("EMAIL", "Email Address"),
                 S("TERMS", "Terms"), S("GROUPING", "Grouping")}
               + hidden({"ADD1", "ADD2", "ADD3", "WEBSITE"}) + Cols {N("KEYID"), N("KEYFOLDER")},
           {cnt("SUPPLIERNAME", kLines)},
           {}};
    // Payment Type has a single data column.
    m[key("tvPaymentType")] = {Cols {S("PAYTYPE", "Payment Type"), N("KEYID"), N("KEYFOLDER")},
                               {cnt("PAYTYPE", kLines)},
                               {}};
    // In Process, PROCESSID has a minimum width of 80, UOM picks from the fixed list, REMARK is a
    // hidden memo, and an action column named tvProcessReqMat sits before the key columns. Its
    // count format has no space after the colon.
    m[key("tvProcess")]
        = {Cols {minWidth(S("PROCESSID", "Process ID"), 80), H("DESCRIPTION", "Description"),
                 S("RATE", "Rate"), uomList(S("UOM")), S("ESTDURATION", "Est. Duration"),
                 memo(H("REMARK", "Remark")), H("UPDATEINVENTORY", "Update Inventory?"),
                 action("tvProcessReqMat", "Require Material"), N("KEYID"), N("KEYFOLDER")},
           {cnt("PROCESSID", QStringLiteral("Line(s):0"))},
           {}};
    // Process Material (detail 65) gives captions explicitly even for hidden fields and reads
    // FKEYID, its link to the master, without showing it.
    m[key("tvProcessMat")] = {Cols {S("ITEMCODE", "Item Code"), S("MATQTY", "Required Qty"),
                                    S("UOM"), S("RATE", "Rate"), H("DESCRIPTION1", "Description"),
                                    H("DESCRIPTION2", "Description Line 1"),
                                    H("PROCESSID", "Process ID"), N("KEYID"), N("FKEYID")},
                              {cnt("ITEMCODE", QStringLiteral("Line(s):0"))},
                              {}};
    // User Manager shows PHOTO as a regular column rather than hiding it.
    m[key("tvUserMain")]
        = {Cols {S("USERID", "User ID"), S("USERNAME", "User Name"), S("PHOTO", "Photo")}
               + hidden({"USERLEVEL", "DEPARTMENT"}) + Cols {N("KEYID"), N("KEYFOLDER")},
           {cnt("USERID", kLines)},
           {}};
    // Cash Bill captions read Bill rather than Invoice, and its footer counts bills and sums
    // AMOUNT. Hidden fields take their captions from readableCaption.
    m[key("tvCashBill")]
        = {Cols {S("INVOICENO", "Bill No"), S("INVDATE", "Bill Date"), S("AMOUNT", "Gross Amount"),
                 S("CUSTOMERNAME", "Customer Name")}
               + hidden({"NETAMOUNT",  "DISCOUNT",   "SHIPDATE",   "TERMS",      "SALESPERSON",
                         "SHIPVIA",    "SHIPTERM",   "TAX1",       "TAX2",       "SHIPPINGFEE",
                         "INVSTATUS",  "VATTAX",     "INVMONTH",   "INVYEAR",    "SHIPMONTH",
                         "SHIPYEAR",   "SHIPTONAME", "SHIPTOADD1", "SHIPTOADD2", "SHIPTOADD3",
                         "BILLTOADD1", "BILLTOADD2", "BILLTOADD3"})
               + Cols {memo(H("REMARK")), N("KEYID"), N("KEYFOLDER")},
           {cnt("INVOICENO", kLines), sum("AMOUNT", QStringLiteral("Total Amt: ###,###,##0.00"))},
           {}};
    // Invoice adds the paid amount as a shown column and as a third footer sum, and hides deposit,
    // total paid and balance.
    m[key("tvInvoice")]
        = {Cols {S("INVOICENO", "Invoice No"), S("INVDATE", "Invoice Date"),
                 S("AMOUNT", "Gross Amount"), S("PAIDAMT", "Paid Amount"),
                 S("CUSTOMERNAME", "Customer Name")}
               + hidden({"DISCOUNT",   "DEPOSIT",    "TOTALPAID",  "NETAMOUNT",   "BALANCE",
                         "SHIPDATE",   "SHIPTERM",   "INVSTATUS",  "SALESPERSON", "TERMS",
                         "SHIPVIA",    "TAX1",       "TAX2",       "SHIPPINGFEE", "VATTAX",
                         "INVMONTH",   "INVYEAR",    "SHIPMONTH",  "SHIPYEAR",    "SHIPTONAME",
                         "SHIPTOADD1", "SHIPTOADD2", "SHIPTOADD3", "BILLTOADD1",  "BILLTOADD2",
                         "BILLTOADD3"})
               + Cols {memo(H("REMARK")), N("KEYID"), N("KEYFOLDER")},
           {cnt("INVOICENO", kLines), sum("AMOUNT", QStringLiteral("Total Amt: ###,###,##0.00")),
            sum("PAIDAMT", QStringLiteral("Total Paid: ###,###,##0.00"))},
           {}};
    // Payment counts rows twice, by PAYNO and by SUPPLIERNAME, under different captions.
    m[key("tvPayment")]
        = {Cols {S("PAYNO", "Payment No"), S("PAYDATE", "Payment Date"), S("AMOUNT", "Amount"),
                 S("SUPPLIERNAME", "Supplier Name")}
               + hidden({"PAYTYPE", "PAYMETHOD", "PAYMONTH", "PAYYEAR"})
               + Cols {N("KEYID"), N("KEYFOLDER")},
           {cnt("PAYNO", kLines), cnt("SUPPLIERNAME", QStringLiteral("No Of Bill Paid: 0")),
            sum("AMOUNT", QStringLiteral("Total Amt: ###,###,##0.00"))},
           {}};
    // In Item Receiving, ISSUEQTY is a popup column usable only in the default folder, and
    // OTHERKEYID is read but never shown. The footer has seven summaries.
    m[key("tvItemIn")]
        = {Cols {S("RECDATE", "Received Date"), S("ITEMCODE", "Item Code"),
                 S("RECQTY", "Received Qty"), defaultFolderOnly(popup(S("ISSUEQTY", "Issued Qty"))),
                 S("BALANCEQTY", "Balance Qty")}
               + hidden({"ITEMTYPE", "ITEMCATEGORY", "RECAMOUNT", "ISSUEAMOUNT", "BALANCEAMOUNT",
                         "UOM", "UNITPRICE", "RECMONTH", "RECYEAR", "DESCRIPTION1", "RECFROM",
                         "LASTISSUEDQTY", "LASTISSUEDTO", "LASTISSUEDDATE", "TRANTYPE"})
               + Cols {N("KEYID"), N("KEYFOLDER"), N("OTHERKEYID")},
           {sum("RECQTY", QStringLiteral("Received:###,###,##0.00")),
            sum("ISSUEQTY", QStringLiteral("Issued:###,###,##0.00")),
            sum("RECAMOUNT", QStringLiteral("Rec Amt:###,###,##0.00")), cnt("ITEMCODE", kLines),
            sum("ISSUEAMOUNT", QStringLiteral("Issued Amt:###,###,##0.00")),
            sum("BALANCEAMOUNT", QStringLiteral("Balance Amt:###,###,##0.00")),
            sum("BALANCEQTY", QStringLiteral("Balance:###,###,##0.00"))},
           {}};
    // Item Issueing (420) hides ITEMCODE but still counts it in the footer, and counts ISSUEDATE a
    // second time with its own format.
    m[key("tvItemOut")]
        = {Cols {S("ISSUEDATE", "Issued Date"), S("ISSUEQTY", "Issued Qty"),
                 S("ISSUEAMOUNT", "Issued Amt"), S("ISSUETO", "Issued To")}
               + hidden({"ITEMTYPE", "ITEMCATEGORY", "ITEMCODE", "ISSUEMONTH", "ISSUEYEAR",
                         "DESCRIPTION1", "UNITPRICE", "UOM", "TRANTYPE"})
               + Cols {N("KEYID"), N("FKEYID"), N("KEYFOLDER"), N("OTHERKEYID")},
           {sum("ISSUEQTY", QStringLiteral("Issued:###,###,##0.00")),
            sum("ISSUEAMOUNT", QStringLiteral("Issued Amt:###,###,##0.00")),
            cnt("ITEMCODE", QStringLiteral("Issued Line(s): 0")),
            cnt("ISSUEDATE", QStringLiteral("No Of Issuing:###,###,##0"))},
           {}};
    // Supplies the TEMPLATENO column that the catalogue uses as this view's initial grouping.
    ViewColumn templateNo = H("TEMPLATENO", "Template No");
    // Process Template has no footer or group-row summaries.
    m[key("tvProcessTemplate")]
        = {Cols {templateNo, S("PROCESSSQN", "Sqn"), S("PROCESSID", "Process ID"),
                 H("DESCRIPTION", "Description"), S("RATE", "Rate"), S("UOM"),
                 S("ESTDURATION", "Est. Duration")}
               + Cols {[] {
                           // REMARK is a hidden memo that is also kept out of grouping, the only
                           // data column of this level so marked.
                           ViewColumn c = memo(H("REMARK", "Remark"));
                           c.groupable = false;
                           return c;
                       }(),
                       H("UPDATEINVENTORY", "Update Inventory?"), N("KEYID"), N("KEYFOLDER")},
           {},
           {}};
    // Work Order hides most fields. Its footer sums the cost fields with kTotal and counts orders,
    // and its group row sums the floor process and material costs.
    m[key("tvWO")] = {Cols {S("WORKORDERNO", "WO No"),
                            H("JOBNO", "Job No"),
                            S("WOSTATUS", "Status"),
                            S("WODATE", "WO Date"),
                            H("WOMONTH", "WO Month"),
                            H("WOYEAR", "WO Year"),
                            H("TEMPLATENO", "Template No"),
                            S("ITEMCODE", "Item Code"),
                            H("DESCRIPTION1", "Description"),
                            H("DESCRIPTION2", "Description Line 1"),
                            H("UOM"),
                            S("WOQTY", "WO Qty"),
                            H("TOTWOINQTY", "Floor Qty"),
                            H("TOTWOGOODQTY", "Good Qty"),
                            H("TOTWOBADQTY", "Bad Qty"),
                            H("STARTON", "Start On"),
                            H("TOTPROCESSCOST", "Floor Process Cost"),
                            H("STDPROCESSCOST", "Std Floor Cost"),
                            H("ESTPROCESSCOST", "Est. Process Cost"),
                            H("TOTMATCOST", "Floor Mat Cost"),
                            H("ESTMATCOST", "Est Material Cost"),
                            H("DUEDATE", "Due Date"),
                            H("DUEMONTH", "Due In Month"),
                            H("DUEYEAR", "Due In Year"),
                            H("CUSTOMERNAME", "Customer Name"),
                            H("LASTWORKPROCESSID", "Last Transacted  Process ID"),
                            H("USERTXTFIELD1", "User Define Text"),
                            H("USERNUMFIELD1", "User Define Numeric"),
                            memo(H("REMARK", "Remark")),
                            N("KEYID"),
                            N("KEYFOLDER")},
                      {sum("TOTPROCESSCOST", kTotal), sum("STDPROCESSCOST", kTotal),
                       sum("ESTPROCESSCOST", kTotal), sum("TOTMATCOST", kTotal),
                       sum("ESTMATCOST", kTotal), cnt("WORKORDERNO", kLines)},
                      {sum("TOTPROCESSCOST", QStringLiteral("Floor Process Cost: ###,###,##0.00")),
                       sum("TOTMATCOST", QStringLiteral("Floor Mat Cost: ###,###,##0.00"))}};
    // Required Process Flow (622) shows ESTPROCESSCOST, computed in the detail's select, and sums
    // it in both the footer and the group row.
    m[key("tvWOProcessFlow")] = {
        Cols {S("PROCESSSQN", "Sqn"), S("PROCESSID", "Process ID"), H("DESCRIPTION", "Description"),
              H("UOM"), H("RATE", "Rate"), H("ESTDURATION", "Est Duration"),
              S("ESTPROCESSCOST", "Est Unit Cost"), H("REMARK", "Remark"),
              H("UPDATEINVENTORY", "Update Inventory?"), N("KEYID"), N("FKEYID")},
        {sum("ESTPROCESSCOST", kTotal), cnt("PROCESSSQN", kLines)},
        {sum("ESTPROCESSCOST", QStringLiteral("Est Process Cost: ###,###,##0.00"))}};
    // Required Process Material (624) shows the computed ESTMATERIALCOST and sums it the same way
    // as 622's cost.
    m[key("tvWOProcessMat")]
        = {Cols {H("PROCESSSQN", "Sqn"), H("PROCESSID", "Process ID"), S("ITEMCODE", "Item Code"),
                 H("DESCRIPTION1", "Description"), H("DESCRIPTION2", "Description Line 1"),
                 S("UOM"), S("MATQTY", "Req Mat Per Unit"), H("RATE", "Rate"),
                 S("ESTMATERIALCOST", "Est Unit Mat Cost"), N("KEYID"), N("FKEYID")},
           {sum("ESTMATERIALCOST", kTotal), cnt("ITEMCODE", kLines)},
           {sum("ESTMATERIALCOST", QStringLiteral("Est Mat Cost: ###,###,##0.00"))}};
    // The cost chart (tag 0) has six shown cost fields and no summaries.
    m[key("tvWOCostChart")]
        = {Cols {S("ESTPROCOST", "Est Process Cost"), S("ESTMATCOST", "Est Mat Cost"),
                 S("WOESTCOST", "WO Total Est Cost"), S("PROCOST", "Floor Process Cost"),
                 S("MATCOST", "Floor Mat Cost"), S("WOCOST", "WO Total Cost")},
           {},
           {}};
    // Work Order Transaction places two action columns, End Process and Mat Receiving, among the
    // shown fields; LASTID is read but never shown.
    m[key("tvWOTrans")]
        = {Cols {minWidth(S("INDATETIME", "Received On"), 100),
                 S("PROCESSSQN", "Sqn"),
                 S("PROCESSID", "Process ID"),
                 S("INQTY", "Floor Qty"),
                 S("TOTOUTQTY", "Out Qty"),
                 action("tvWOTransEndProcess", "End Process"),
                 action("tvWOTransMatReceiving", "Mat Receiving"),
                 H("WORKORDERNO", "WO No"),
                 H("JOBNO", "Job No"),
                 H("WOSTATUS", "Status"),
                 H("DUEDATE", "Due Date"),
                 H("DUEMONTH", "Due In Month"),
                 H("DUEYEAR", "Due In Year"),
                 H("CUSTOMERNAME", "Customer Name"),
                 H("USERID", "User ID"),
                 H("ITEMCODE", "Item Code"),
                 H("DESCRIPTION1", "Description"),
                 H("DESCRIPTION2", "Description Line 1"),
                 H("UOM"),
                 H("BUYPRICE", "Unit Price"),
                 H("WOQTY", "WO Qty"),
                 H("STARTON", "Start On"),
                 H("INMONTH", "Rec In Month"),
                 H("INYEAR", "Rec In Year"),
                 H("OUTGOODQTY", "Process Good Qty"),
                 H("OUTBADQTY", "Process Bad Qty"),
                 H("TOTWOGOODQTY", "WO Good Qty"),
                 H("TOTWOBADQTY", "WO Bad Qty"),
                 H("BALQTY", "Bal Qty"),
                 H("TOTPROCOST", "Floor Proc Cost"),
                 H("TOTMATCOST", "Floor Mat Cost"),
                 H("ESTPROCOST", "Est. Process Cost"),
                 H("RATE", "Process Rate"),
                 H("PROCESSUOM", "Process UOM"),
                 H("TOTOUTCOST", "Tot Out Cost"),
                 H("ESTDURATION", "Est. Duration"),
                 H("UPDATEINVENTORY", "Update Inventory?"),
                 H("USERTXTFIELD1", "User Define Text"),
                 H("USERNUMFIELD1", "User Define Numeric"),
                 memo(H("REMARK", "Remark")),
                 N("KEYID"),
                 N("FKEYID"),
                 N("KEYFOLDER"),
                 N("LASTID")},
           {cnt("WORKORDERNO", kLines), sum("TOTPROCOST", kTotal), sum("TOTMATCOST", kTotal),
            sum("ESTPROCOST", kTotal), sum("TOTOUTCOST", kTotal)},
           {sum("TOTPROCOST", QStringLiteral("Floor Process Cost: ###,###,##0.00")),
            sum("TOTMATCOST", QStringLiteral("Floor Mat Cost: ###,###,##0.00"))}};
    // In Finished Process (642), KEYID is a hidden column rather than a never-shown one, while
    // FKEYID, ITEMINKEYID and WKEYID are never shown. OUTQTY is summed with a bare number format.
    m[key("tvWODetOut")] = {
        Cols {minWidth(S("OUTDATETIME", "Out Date"), 100), S("OUTQTY", "Out Qty"),
              S("OUTTYPE", "Type"), memo(S("REMARK", "Remark")), H("KEYID", "Key ID"),
              H("TIMECONSUMED", "Time Calc Usage"), H("PROCESSCOST", "Process Cost"),
              H("JOBNO", "Job No"), H("USERID", "User ID"), H("USERTXTFIELD1", "User Define Text"),
              H("USERNUMFIELD1", "User Define Numeric"), H("CHILDCOST", "Detail Process Cost"),
              H("CHILDACTIVEDT", "Open Process Date"), H("RATE", "Rate"), H("UOM"),
              H("OPENPROCESS", "Open Process?"), N("FKEYID"), N("ITEMINKEYID"), N("WKEYID")},
        {cnt("OUTDATETIME", kLines), sum("PROCESSCOST", kTotal),
         sum("OUTQTY", QStringLiteral("###,###,##0.00")), sum("CHILDCOST", kTotal)},
        {sum("PROCESSCOST", QStringLiteral("Out Process Cost: ###,###,##0.00"))}};
    // Child Process Transaction (643) sums only its process cost; CKEYID is read but never shown.
    m[key("tvWODetOutChild")]
        = {Cols {S("CHILDINDATETIME", "In Date Time"), S("CHILDOUTDATETIME", "Out Date Time"),
                 S("CHILDPROCESSCOST", "Process Cost"), N("KEYID"), N("FKEYID"), N("CKEYID")},
           {sum("CHILDPROCESSCOST", kTotal)},
           {}};
    // Material Received (644) gives its date and item code a minimum width of 100.
    m[key("tvWODetMat")]
        = {Cols {minWidth(S("MATINDATETIME", "In Date"), 100),
                 minWidth(S("ITEMCODE", "Item Code"), 100), S("DESCRIPTION1", "Description"),
                 S("MATINQTY", "In Qty"), H("DESCRIPTION2", "Description Line 1"), H("UOM"),
                 H("RATE", "Rate"), H("MATINCOST", "In Cost"), H("JOBNO", "Job No"),
                 H("USERID", "User ID"), H("USERTXTFIELD1", "User Define Text"),
                 H("USERNUMFIELD1", "User Define Numeric"), N("KEYID"), N("FKEYID")},
           {cnt("MATINDATETIME", kLines), sum("MATINCOST", kTotal)},
           {sum("MATINCOST", QStringLiteral("Floor Mat Cost: ###,###,##0.00"))}};
    // In Report Kx, RPTFILTER is a popup column, while DEFAULTRPT, SYSTEMCONTENT and SYSTEMRPT are
    // read but never shown.
    m[key("tvReport")]
        = {Cols {S("GROUPING", "Report Category"), S("RPTNAME", "Report Title"),
                 popup(S("RPTFILTER", "Filters And Orders")), S("REMARK", "Remark"), N("KEYID"),
                 N("DEFAULTRPT"), N("KEYFOLDER"), N("SYSTEMCONTENT"), N("SYSTEMRPT")},
           {cnt("GROUPING", QStringLiteral("No Of Report: ##0"))},
           {}};
    // Available Reports never shows its link column RPTHEADERKEYID or RPTCONTENT, and it has no
    // summaries.
    m[key("tvAvailRpt")]
        = {Cols {S("RPTNAME", "Available Titles"), popup(S("RPTFILTER", "Filters And Orders")),
                 S("REMARK", "Remark"), N("KEYID"), N("RPTHEADERKEYID"), N("RPTCONTENT")},
           {},
           {}};
    return m;
}

// Builds the column table on first use. An unknown name returns a reference to a static empty
// LevelColumns, so callers always get lists to copy; e.g. tvCustomer finds its entry, while a name
// missing from buildColumns yields empty columns and summaries.
const LevelColumns &columnsOf(const QString &name)
{
    static const QHash<QString, LevelColumns> all = buildColumns();
    static const LevelColumns none;
    const auto it = all.constFind(name);
    return it == all.constEnd() ? none : *it;
}

} // namespace

// Replaces, rather than appends to, the view's columns, footer and group row with those registered
// under its component name, so calling it twice gives the same result.
void addColumns(ViewDecl &view)
{
    const LevelColumns &c = columnsOf(view.name);
    view.columns = c.columns;
    view.footer = c.footer;
    view.groupRow = c.groupRow;
}

// Does the same lookup for a detail level, keyed by the detail's own name; its nested details are
// not visited here.
void addColumns(ViewDetail &detail)
{
    const LevelColumns &c = columnsOf(detail.name);
    detail.columns = c.columns;
    detail.footer = c.footer;
    detail.groupRow = c.groupRow;
}

} // namespace kx::catalogue
