/*
 * Builds the main window's view catalogue once and answers tag lookups over it. formatSql fills
 * statement templates in order. The ViewDecl methods use it to turn a view's templates, table and
 * set list into the select, refresh, update and recycle-bin delete statements for a folder code.
 * buildCatalogue declares each view with its nested detail levels, then gives every view its
 * report slot and copies in the columns and summaries that catalogue::addColumns looks up by
 * component name. The lookup functions walk views and their details depth first, and the
 * unsuffixed forms run over the static catalogue.
 */
#include "shell/viewcatalogue.h"

namespace kx {

// Copies the template character by character, and each %s or %d takes the next argument in order,
// whatever its position. A missing argument is an invalid QVariant, so %s becomes empty text and
// %d becomes 0; extra arguments are ignored. Example: formatSql("KEYFOLDER=%d AND NAME='%s'
// 100%%", {2, "X"}) gives "KEYFOLDER=2 AND NAME='X' 100%".
QString formatSql(const QString &templ, const QVariantList &args)
{
    QString out;
    // Leaves room for a few short substitutions so most results need no reallocation.
    out.reserve(templ.size() + 32);
    // Index of the next argument to consume.
    int next = 0;
    for (int i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        // A '%' in the last position has no following character and is copied literally, as is a
        // '%' followed by anything other than %, s or d.
        if (c == QLatin1Char('%') && i + 1 < templ.size()) {
            const QChar k = templ.at(i + 1);
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (k == QLatin1Char('s') || k == QLatin1Char('d')) {
                const QVariant v = args.value(next++);
                // %d goes through toLongLong, so a numeric string argument prints as a number and
                // non-numeric text prints as 0.
                out += k == QLatin1Char('d') ? QString::number(v.toLongLong()) : v.toString();
                // Skips the conversion letter just consumed.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Scans the template for placeholders and builds one argument per placeholder in the same order,
// then lets formatSql fill them. Example: Invoice (tag 200) in folder 1 gets {1, 1, 200} for
// INVOICESUMMARY(%d,%d,%d). Item Receiving in folder 2 gets {2, 2} for ITEMINSUMMARY(%d,%d). The
// report view's "%s ... KEYFOLDER=%d" gets {RPTHEADER, folder}.
QString ViewDecl::selectSql(int folder) const
{
    // "%s" is the view's table; every "%d" is the folder code, except the third argument of
    // INVOICESUMMARY, which is the document kind (100 cash bills, 200 invoices).
    QVariantList args;
    // Counts the %d placeholders already seen; the one at count 2, the third, is replaced by the
    // document kind.
    int numbers = 0;
    // Stops one short of the end so the character after a '%' can always be read.
    for (int i = 0; i + 1 < selectTemplate.size(); ++i) {
        if (selectTemplate.at(i) != QLatin1Char('%'))
            continue;
        const QChar k = selectTemplate.at(i + 1);
        if (k == QLatin1Char('s'))
            args << table;
        else if (k == QLatin1Char('d'))
            args << (numbers++ == 2 && documentTag() ? documentTag() : folder);
    }
    return formatSql(selectTemplate, args);
}

// Returns an empty string when the view has no refresh statement. A template that names the table
// through %s gets only the table, as the report view's "SELECT * FROM  %s where KEYID=:OLD_KEYID"
// does. Any other template gets the folder code twice, which fills the two %d of ITEMINSUMMARY and
// WOHDRTRANSUMMARY.
QString ViewDecl::refreshSql(int folder) const
{
    if (refreshTemplate.isEmpty())
        return QString();
    if (refreshTemplate.contains(QLatin1String("%s")))
        return formatSql(refreshTemplate, {table});
    return formatSql(refreshTemplate, {folder, folder});
}

// Updates the view's table by the row's old key using the view's set list. With the default set
// list, the statement changes only KEYFOLDER, e.g. "UPDATE CUSTOMER SET KEYFOLDER=:KEYFOLDER WHERE
// KEYID=:OLD_KEYID".
QString ViewDecl::updateSql() const
{
    return formatSql(QStringLiteral("UPDATE %s SET %s WHERE %s"),
                     {table, setList, QStringLiteral("KEYID=:OLD_KEYID")});
}

// Removes every row in folder 3 from the view's table; for Cash Bill this gives "DELETE FROM
// INVOICEHDR WHERE KEYFOLDER=3 AND TAG=100".
QString ViewDecl::deleteSql() const
{
    const QString sql = formatSql(QStringLiteral("DELETE FROM %s WHERE KEYFOLDER=3"), {table});
    // Cash bills and invoices share INVOICEHDR: emptying one view's recycle bin removes only
    // its own document kind.
    if (documentTag())
        return sql + QStringLiteral(" AND TAG=%1").arg(documentTag());
    return sql;
}

namespace {

// Builds a standard list view over one table. The table name goes in through QString::arg, which
// leaves %d alone, so the template keeps a single %d for selectSql, e.g. "SELECT * FROM CUSTOMER
// WHERE KEYFOLDER=%d".
ViewDecl listView(int tag, const char *caption, const char *name, const char *table)
{
    ViewDecl v;
    v.tag = tag;
    v.caption = QString::fromLatin1(caption);
    v.name = QString::fromLatin1(name);
    v.table = QString::fromLatin1(table);
    v.selectTemplate = QStringLiteral("SELECT * FROM %1 WHERE KEYFOLDER=%d").arg(v.table);
    // The standard lists open their list editor located on the row.
    v.editorKey = ViewDecl::EditorKey::LocateKeyId;
    return v;
}

// Builds a view whose select template is used as given, often a summary procedure taking %d
// arguments. Its table is named separately for moves and deletes, and its editor key stays KeyId.
ViewDecl
procView(int tag, const char *caption, const char *name, const char *select, const char *table)
{
    ViewDecl v;
    v.tag = tag;
    v.caption = QString::fromLatin1(caption);
    v.name = QString::fromLatin1(name);
    v.selectTemplate = QString::fromLatin1(select);
    v.table = QString::fromLatin1(table);
    return v;
}

// Builds a detail level; masterSource and detailKey keep their struct defaults (dsMainHdr, FKEYID)
// unless the caller changes them.
ViewDetail detail(int tag, const char *caption, const char *name, const char *dataset)
{
    ViewDetail d;
    d.tag = tag;
    d.caption = QString::fromLatin1(caption);
    d.name = QString::fromLatin1(name);
    d.dataset = QString::fromLatin1(dataset);
    return d;
}

// Sets the display formats shared by the Cash Bill and Invoice views: the TERMS text and a percent
// format for the tax and discount fields.
void setPercentFormats(ViewDecl &v)
{
    v.displayFormats.insert(QStringLiteral("TERMS"), QStringLiteral("Net ##0 days;;C.O.D"));
    for (const char *f : {"TAX1", "TAX2", "VATTAX", "DISCOUNT"})
        v.displayFormats.insert(QString::fromLatin1(f), QStringLiteral("#0.00%"));
}

// Declares the views in the order they are pushed, which becomes the catalogue order, then fills
// report slots and columns in a final pass. Every field that addColumns reads, the component name,
// must therefore be set before that pass.
std::vector<ViewDecl> buildCatalogue()
{
    std::vector<ViewDecl> views;

    ViewDecl customer = listView(10, "Customer", "tvCustomer", "CUSTOMER");
    // Customer and Supplier give TERMS the same text format, but without the percent fields of
    // setPercentFormats.
    customer.displayFormats.insert(QStringLiteral("TERMS"), QStringLiteral("Net ##0 days;;C.O.D"));
    views.push_back(customer);
    views.push_back(listView(20, "Item Master", "tvItem", "ITEM"));
    ViewDecl sp = listView(30, "Sales Person", "tvSalesPerson", "SALESPERSON");
    sp.displayFormats.insert(QStringLiteral("COMMRATE"), QStringLiteral("#0.00%"));
    views.push_back(sp);
    ViewDecl supplier = listView(40, "Supplier", "tvSupplier", "SUPPLIER");
    supplier.displayFormats.insert(QStringLiteral("TERMS"), QStringLiteral("Net ##0 days;;C.O.D"));
    views.push_back(supplier);
    views.push_back(listView(50, "Payment Type", "tvPaymentType", "PAYMENTTYPE"));

    ViewDecl process = listView(60, "Process", "tvProcess", "PROCESS");
    // Process Material (tag 65) is the only detail of the Process view and has its own insert
    // statement into PROCESSMATRELATION.
    ViewDetail procMat = detail(65, "Process Material", "tvProcessMat", "dtCoreDet");
    procMat.updateTable = QStringLiteral("PROCESSMATRELATION");
    procMat.select = QStringLiteral("SELECT * FROM PROCESSMATRELATION");
    procMat.del = QStringLiteral("DELETE FROM PROCESSMATRELATION WHERE KEYID=:OLD_KEYID");
    procMat.insert = QStringLiteral(
        "INSERT INTO PROCESSMATRELATION(KEYID,FKEYID,ITEMCODE,DESCRIPTION1,DESCRIPTION2,UOM,RATE,"
        "MATQTY,PROCESSID)  VALUES(:KEYID,:FKEYID,:ITEMCODE,:DESCRIPTION1,:DESCRIPTION2,:UOM,"
        ":RATE,:MATQTY,:PROCESSID)");
    process.details.push_back(procMat);
    views.push_back(process);

    views.push_back(listView(70, "User Manager", "tvUserMain", "USERMAIN"));

    // Cash Bill and Invoice share the INVOICESUMMARY procedure and the INVOICEHDR table; selectSql
    // and deleteSql tell them apart through documentTag.
    ViewDecl cash = procView(100, "Cash Bill", "tvCashBill",
                             "SELECT * FROM INVOICESUMMARY(%d,%d,%d)", "INVOICEHDR");
    setPercentFormats(cash);
    views.push_back(cash);
    ViewDecl invoice = procView(200, "Invoice", "tvInvoice",
                                "SELECT * FROM INVOICESUMMARY(%d,%d,%d)", "INVOICEHDR");
    setPercentFormats(invoice);
    views.push_back(invoice);
    views.push_back(
        procView(300, "Payment", "tvPayment", "SELECT * FROM PAYMENTSUMMARY(%d,%d)", "PAYHDR"));

    ViewDecl itemIn = procView(400, "Item Receiving", "tvItemIn",
                               "SELECT * FROM ITEMINSUMMARY(%d,%d)", "ITEMIN");
    // Extends the default set list so updateSql also writes the receiving fields and always sets
    // INSERTCHILD to the literal 'Y'.
    itemIn.setList = QStringLiteral("KEYFOLDER=:KEYFOLDER")
        + QStringLiteral(",ITEMCODE=:ITEMCODE,RECDATE=:RECDATE,"
                         "DESCRIPTION1=:DESCRIPTION1,UNITPRICE=:UNITPRICE,")
        + QStringLiteral(" UOM=:UOM ,RECFROM=:RECFROM,RECQTY=:RECQTY,"
                         "ISSUEQTY=:ISSUEQTY,INSERTCHILD= ")
        + QStringLiteral("'Y'") + QStringLiteral(", ")
        + QStringLiteral(" LASTISSUEDTO=:LASTISSUEDTO,LASTISSUEDQTY=:LASTISSUEDQTY,"
                         "LASTISSUEDDATE=:LASTISSUEDDATE ");
    // Has two %d placeholders, which refreshSql fills with the folder code twice.
    itemIn.refreshTemplate
        = QStringLiteral("SELECT * FROM  ITEMINSUMMARY(%d,%d) where KEYID=:OLD_KEYID");
    // Item Issueing (420) is the detail of Item Receiving; its select is stored with its two %d
    // placeholders still in the text.
    ViewDetail itemOut = detail(420, "Item Issueing", "tvItemOut", "dtCoreDet");
    itemOut.select = QStringLiteral("SELECT * FROM ITEMOUTSUMMARY(%d,%d) order by fkeyid ");
    itemOut.del = QStringLiteral("DELETE FROM ITEMOUT WHERE KEYID=:OLD_KEYID");
    itemIn.details.push_back(itemOut);
    itemIn.rereadMasterAfterDelete = true; // the issued total comes from the database
    views.push_back(itemIn);

    // Process templates are read ordered by template number and sequence and grouped by
    // TEMPLATENO, and double-click passes TEMPLATENO rather than KEYID to the editor.
    ViewDecl templ = procView(
        600, "Process Template", "tvProcessTemplate",
        "SELECT * FROM PROCESSTEMPLATE WHERE KEYFOLDER=%d ORDER BY TEMPLATENO,PROCESSSQN",
        "PROCESSTEMPLATE");
    templ.groupBy = QStringLiteral("TEMPLATENO");
    templ.editorKey = ViewDecl::EditorKey::TemplateNo;
    views.push_back(templ);

    // The Work Order view carries three detail levels: process flow (622), process material (624)
    // and the cost chart. The first two each compute an estimated cost column in SQL.
    ViewDecl wo
        = procView(620, "Work Order", "tvWO", "SELECT * FROM WOHDRSUMMARY(%d,%d)", "WORKORDERHDR");
    ViewDetail flow = detail(622, "Required Process Flow", "tvWOProcessFlow", "dtCoreDet");
    flow.updateTable = QStringLiteral("WORKORDERPROCESSFLOW");
    // ESTPROCESSCOST is RATE*ESTDURATION rounded to two decimals, or 0 when the product is null;
    // e.g. rate 12.5 over a duration of 3 gives 37.50.
    flow.select = QStringLiteral(
        "SELECT KEYID,FKEYID,PROCESSSQN,PROCESSID, DESCRIPTION,RATE,UOM,ESTDURATION,  "
        "REMARK,UPDATEINVENTORY,  cast(coalesce(RATE*ESTDURATION,0) as numeric(18,2)) as "
        "ESTPROCESSCOST  FROM WORKORDERPROCESSFLOW ORDER BY FKEYID,KEYID  ");
    flow.del = QStringLiteral("DELETE FROM WORKORDERPROCESSFLOW WHERE KEYID=:OLD_KEYID");
    wo.details.push_back(flow);
    ViewDetail mat = detail(624, "Required Process Material", "tvWOProcessMat", "dtCoreDet1");
    mat.updateTable = QStringLiteral("WORKORDERPROCMAT");
    // ESTMATERIALCOST is RATE*MATQTY in the same way; e.g. rate 4 and quantity 2.5 give 10.00.
    mat.select = QStringLiteral(
        "SELECT KEYID,FKEYID,ITEMCODE,   DESCRIPTION1,DESCRIPTION2,UOM,  RATE,MATQTY,PROCESSSQN,"
        "PROCESSID,   cast(coalesce(RATE*MATQTY,0) as numeric(18,2)) as ESTMATERIALCOST  "
        "FROM WORKORDERPROCMAT ORDER BY FKEYID,KEYID");
    mat.del = QStringLiteral("DELETE FROM WORKORDERPROCMAT WHERE KEYID=:OLD_KEYID");
    wo.details.push_back(mat);
    // Tag 0 makes findIn, and so findDetail, skip this level, so it cannot be looked up by tag. It
    // links by KEYID instead of the default FKEYID.
    ViewDetail chart = detail(0, "WO Costing Chart", "tvWOCostChart", "dtCoreDet2");
    chart.chart = true;
    chart.select = QStringLiteral("SELECT * FROM WOCOSTSUMMARY");
    chart.detailKey = QStringLiteral("KEYID");
    wo.details.push_back(chart);
    views.push_back(wo);

    // Work Order Transaction reads WOHDRTRANSUMMARY but moves and deletes rows of WORKORDERDET.
    // Like Item Receiving, its refresh template takes the folder code twice.
    ViewDecl trans = procView(640, "Work Order Transaction", "tvWOTrans",
                              "SELECT * FROM WOHDRTRANSUMMARY(%d,%d)", "WORKORDERDET");
    trans.refreshTemplate
        = QStringLiteral("SELECT * FROM  WOHDRTRANSUMMARY(%d,%d) where KEYID=:OLD_KEYID");
    trans.groupBy = QStringLiteral("WORKORDERNO");
    // Finished Process (642) has its own update, which writes only CHILDACTIVEDT and OPENPROCESS,
    // and it carries the child level 643.
    ViewDetail out = detail(642, "Finished Process", "tvWODetOut", "dtCoreDet");
    out.updateTable = QStringLiteral("WORKORDERDETOUT");
    out.select = QStringLiteral("SELECT * FROM WORKORDERDETOUT ORDER BY FKEYID,KEYID DESC ");
    out.refresh = QStringLiteral(
        "SELECT * FROM WORKORDERDETOUT WHERE KEYID=:OLD_KEYID ORDER BY FKEYID,KEYID DESC ");
    out.update = QStringLiteral("UPDATE WORKORDERDETOUT SET CHILDACTIVEDT=:CHILDACTIVEDT, "
                                "OPENPROCESS=:OPENPROCESS WHERE KEYID=:OLD_KEYID");
    out.del = QStringLiteral("DELETE FROM WORKORDERDETOUT WHERE KEYID=:OLD_KEYID");
    out.insert = QStringLiteral(
        "INSERT INTO WORKORDERDETOUT(KEYID,FKEYID,OUTDATETIME, OUTQTY,TIMECONSUMED,PROCESSCOST,"
        "OUTTYPE, REMARK,JOBNO,USERTXTFIELD1,USERNUMFIELD1) VALUES(:KEYID,:FKEYID,:OUTDATETIME,"
        ":OUTQTY, :TIMECONSUMED,:PROCESSCOST,:OUTTYPE,:REMARK,:JOBNO, :USERTXTFIELD1,"
        ":USERNUMFIELD1)");
    // Child Process Transaction (643) sits one level deeper. Its master source is dsCoreDet rather
    // than dsMainHdr, and parentLevelTag(643) returns 642.
    ViewDetail child = detail(643, "Child Process Transaction", "tvWODetOutChild", "dtCoreDet2");
    child.masterSource = QStringLiteral("dsCoreDet");
    child.select = QStringLiteral("SELECT * FROM WORKORDERDETOUTCHILD ORDER BY FKEYID,KEYID DESC");
    child.refresh = QStringLiteral(
        "SELECT * FROM WORKORDERDETOUTCHILD WHERE KEYID=:OLD_KEYID ORDER BY FKEYID,KEYID");
    child.del = QStringLiteral("DELETE FROM WORKORDERDETOUTCHILD WHERE KEYID=:OLD_KEYID");
    child.insert = QStringLiteral(
        "INSERT INTO WORKORDERDETOUTCHILD(KEYID,FKEYID,CHILDINDATETIME,    CHILDOUTDATETIME,"
        "CKEYID,CHILDPROCESSCOST)  VALUES(:KEYID,:FKEYID,:CHILDINDATETIME,:CHILDOUTDATETIME,"
        "     :CKEYID,:CHILDPROCESSCOST) ");
    // The child must be attached to out before out is pushed into trans, because push_back stores
    // a copy and later changes to out would not reach the catalogue.
    out.details.push_back(child);
    trans.details.push_back(out);
    // Material Received (644) is a second detail of 640, on dtCoreDet1, next to 642.
    ViewDetail matIn = detail(644, "Material Received", "tvWODetMat", "dtCoreDet1");
    matIn.updateTable = QStringLiteral("WORKORDERDETMAT");
    matIn.select = QStringLiteral("SELECT * FROM WORKORDERDETMAT ORDER BY FKEYID,KEYID DESC");
    matIn.refresh = QStringLiteral(
        "SELECT * FROM WORKORDERDETMAT WHERE KEYID=:OLD_KEYID ORDER BY FKEYID,KEYID");
    matIn.del = QStringLiteral("DELETE FROM WORKORDERDETMAT WHERE KEYID=:OLD_KEYID");
    matIn.insert = QStringLiteral(
        "INSERT INTO WORKORDERDETMAT(KEYID,FKEYID,MATINDATETIME,ITEMCODE, DESCRIPTION1,"
        "DESCRIPTION2,UOM,RATE,MATINQTY,MATINCOST,JOBNO,USERTXTFIELD1,USERNUMFIELD1,USERID) "
        "VALUES(:KEYID,:FKEYID,:MATINDATETIME,:ITEMCODE,:DESCRIPTION1, :DESCRIPTION2,:UOM,:RATE,"
        ":MATINQTY,:MATINCOST,:JOBNO,:USERTXTFIELD1,:USERNUMFIELD1,:USERID) ");
    trans.details.push_back(matIn);
    // The detail levels of this view use the WorkOrderTransaction context menu instead of
    // DetailRows.
    trans.detailMenu = ContextMenu::WorkOrderTransaction;
    trans.rereadMasterAfterDelete = true;
    views.push_back(trans);

    // The report view's template names its table through %s, so selectSql passes the table first
    // and then the folder code. Rows with SYSTEMRPT equal to 1 are left out.
    ViewDecl report = procView(
        1000, "Report Kx", "tvReport",
        "SELECT * FROM  %s where KEYFOLDER=%d and SYSTEMRPT<>1 order by grouping", "RPTHEADER");
    report.setList = QStringLiteral("KEYFOLDER=:KEYFOLDER")
        + QStringLiteral(",RPTNAME = :RPTNAME,DEFAULTRPT = :DEFAULTRPT,"
                         "GROUPING = :GROUPING, ")
        + QStringLiteral("SYSTEMRPT = :SYSTEMRPT,SYSTEMCONTENT = :SYSTEMCONTENT,"
                         "REMARK=:REMARK,RPTFILTER=:RPTFILTER ");
    report.refreshTemplate = QStringLiteral("SELECT * FROM  %s where KEYID=:OLD_KEYID");
    // Filled now, when the catalogue is built: the two %s take quoted literals while :KEYID stays
    // a bind parameter, giving "... VALUES(:KEYID,'Untitled',0,'NEW',1,0)".
    report.insertSql = formatSql(
        QStringLiteral("INSERT INTO RPTHEADER(KEYID,RPTNAME,DEFAULTRPT,GROUPING,KEYFOLDER,"
                       "SYSTEMRPT)  VALUES(:KEYID,%s,0,%s,1,0)"),
        {QStringLiteral("'Untitled'"), QStringLiteral("'NEW'")});
    // Available Reports links by RPTHEADERKEYID and keeps dtRptDetail's own statements, so no
    // select or delete is set here.
    ViewDetail avail = detail(1001, "Available Reports", "tvAvailRpt", "dtRptDetail");
    avail.detailKey = QStringLiteral("RPTHEADERKEYID");
    avail.fixedStatements = true;
    report.details.push_back(avail);
    report.editableInArchive = true;
    report.navigatorInDefaultFolder = true;
    views.push_back(report);

    // The report title each view prints.
    const QMap<int, int> reportSlots
        = {{10, 103},  {20, 105},  {30, 107},  {40, 109},   {50, 111},  {60, 120},  {70, 122},
           {100, 201}, {200, 203}, {300, 205}, {400, 1164}, {600, 210}, {620, 220}, {640, 1300}};
    // Tags missing from reportSlots, such as 1000, get 0 from QMap::value.
    for (ViewDecl &v : views) {
        v.reportSlot = reportSlots.value(v.tag);
        // Columns are copied in by component name only after all declarations are final.
        catalogue::addColumns(v);
        for (ViewDetail &d : v.details) {
            catalogue::addColumns(d);
            // Columns are filled for the view and for two detail levels below it, which covers 643
            // under 642 under 640; a level nested deeper would get none.
            for (ViewDetail &dd : d.details)
                catalogue::addColumns(dd);
        }
    }
    return views;
}

// Searches a detail tree depth first and returns the first level with the tag. Tag 0 never
// matches, so the cost chart cannot be found, but its own details are still searched. The returned
// pointer points into the vectors passed in.
const ViewDetail *findIn(const std::vector<ViewDetail> &details, int tag)
{
    for (const ViewDetail &d : details) {
        if (d.tag == tag && tag != 0)
            return &d;
        if (const ViewDetail *dd = findIn(d.details, tag))
            return dd;
    }
    return nullptr;
}

} // namespace

// Built on the first call and kept for the rest of the run. C++ initializes the local static once
// even when first calls run concurrently, and the reference and pointers into it stay valid.
const std::vector<ViewDecl> &viewCatalogue()
{
    static const std::vector<ViewDecl> views = buildCatalogue();
    return views;
}

// Checks top levels only and returns the first view with the tag; details are not searched.
const ViewDecl *findViewIn(const std::vector<ViewDecl> &views, int tag)
{
    for (const ViewDecl &v : views)
        if (v.tag == tag)
            return &v;
    return nullptr;
}

// Searches each view's detail tree in catalogue order and returns the first match; top-level tags
// are not matched here.
const ViewDetail *findDetailIn(const std::vector<ViewDecl> &views, int tag)
{
    for (const ViewDecl &v : views)
        if (const ViewDetail *d = findIn(v.details, tag))
            return d;
    return nullptr;
}

// A top-level tag returns itself; a detail tag returns the view whose tree contains it, e.g. 643
// gives 640 and 65 gives 60. Unknown tags give 0, and so does 0 when no top-level view has tag 0.
int masterViewTagIn(const std::vector<ViewDecl> &views, int levelTag)
{
    if (findViewIn(views, levelTag))
        return levelTag;
    for (const ViewDecl &v : views)
        if (findIn(v.details, levelTag))
            return v.tag;
    return 0;
}

// Looks only at the first two detail levels: 642 gives 640 and 643 gives 642. A top-level tag such
// as 640, or an unknown tag, gives 0.
int parentLevelTagIn(const std::vector<ViewDecl> &views, int levelTag)
{
    for (const ViewDecl &v : views)
        for (const ViewDetail &d : v.details) {
            if (d.tag == levelTag && levelTag != 0)
                return v.tag;
            for (const ViewDetail &dd : d.details)
                if (dd.tag == levelTag)
                    return d.tag;
        }
    return 0;
}

// These four forms run the lookups over the static catalogue, building it first if needed.
const ViewDecl *findView(int tag)
{
    return findViewIn(viewCatalogue(), tag);
}

const ViewDetail *findDetail(int tag)
{
    return findDetailIn(viewCatalogue(), tag);
}

int masterViewTag(int levelTag)
{
    return masterViewTagIn(viewCatalogue(), levelTag);
}

int parentLevelTag(int levelTag)
{
    return parentLevelTagIn(viewCatalogue(), levelTag);
}

} // namespace kx
