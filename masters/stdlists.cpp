/*
 * Holds the fixed table of standard lists and, for each list code, the card layout the standard
 * list window shows. stdLists() builds its table once on first call and stdListInfo() searches it.
 * Small helpers assemble CardRowDecl values, the per-list functions combine them into a
 * CardViewDecl in card order, and stdListCards() picks one by code and adds the shared navigator
 * bar. The company view differs: it has no definition or picker caption and keeps its own Post and
 * Cancel bar.
 */
#include "masters/stdlists.h"

namespace kx {

// The header is tested first, so a field that is both header and row (ITEMCODE of cvItem,
// SALESPERSON of cvSalesPerson) returns the header's declaration, which can be read-only while the
// row below is editable. Matching ignores case: "itemcode" finds ITEMCODE. The pointer refers into
// this object and is null when no row matches.
const CardRowDecl *CardViewDecl::row(const QString &f) const
{
    if (header.field.compare(f, Qt::CaseInsensitive) == 0)
        return &header;
    for (const CardRowDecl &r : rows)
        if (r.field.compare(f, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const QList<StdListInfo> &stdLists()
{
    // A function-local static, built once; references to it and pointers returned by stdListInfo()
    // stay valid for the life of the program. Each entry gives code, definition, card view name,
    // picker caption and navigation caption. Company's empty definition and picker caption fit its
    // other handling: the picker refuses code 99 and setUp() opens dtCompany instead of loading
    // statements.
    static const QList<StdListInfo> lists = {
        {ListCode::Customer, QStringLiteral("Customer"), QStringLiteral("cvCustomer"),
         QStringLiteral("My Customer"), QStringLiteral("My Customer")},
        {ListCode::Item, QStringLiteral("Item"), QStringLiteral("cvItem"),
         QStringLiteral("My Item"), QStringLiteral("My Item")},
        {ListCode::SalesPerson, QStringLiteral("SP"), QStringLiteral("cvSalesPerson"),
         QStringLiteral("My Sales Person"), QStringLiteral("My Sales Person")},
        {ListCode::Supplier, QStringLiteral("Supplier"), QStringLiteral("cvSupplier"),
         QStringLiteral("My Supplier"), QStringLiteral("My Supplier")},
        {ListCode::PaymentType, QStringLiteral("PayType"), QStringLiteral("cvPaymentType"),
         QStringLiteral("My Payment Type"), QStringLiteral("Payment Type")},
        {ListCode::Process, QStringLiteral("Process"), QStringLiteral("cvProcess"),
         QStringLiteral("My Process"), QStringLiteral("My Processes")},
        {ListCode::UserMain, QStringLiteral("UserMain"), QStringLiteral("cvUserMain"),
         QStringLiteral("My User"), QStringLiteral("My User")},
        {ListCode::Company, QString(), QStringLiteral("cvCompany"), QString(),
         QStringLiteral("My Company Details")},
    };
    return lists;
}

const StdListInfo *stdListInfo(int listCode)
{
    // Linear search; the pointer refers into the static table.
    for (const StdListInfo &l : stdLists())
        if (l.listCode == listCode)
            return &l;
    return nullptr;
}

namespace {

// A plain text row: editor Text, editable, no formats, no items.
CardRowDecl text(const char *caption, const char *field)
{
    CardRowDecl r;
    r.caption = QString::fromLatin1(caption);
    r.field = QString::fromLatin1(field);
    return r;
}

// Empty formats when a number row has none of its own, as the item prices have.
CardRowDecl number(const char *caption,
                   const char *field,
                   const QString &display = QString(),
                   const QString &edit = QString())
{
    CardRowDecl r = text(caption, field);
    r.editor = CardEditor::Number;
    r.displayFormat = display;
    r.editFormat = edit;
    return r;
}

// Takes the row by value so it can wrap a text() result; the items are replaced, and an empty list
// clears them.
CardRowDecl withEditor(CardRowDecl r, CardEditor e, const QStringList &items = {})
{
    r.editor = e;
    r.items = items;
    return r;
}

// editable false makes the header read-only, as for ITEMCODE of items; CUSTTEL of customers stays
// editable.
CardRowDecl header(const char *caption, const char *field, bool editable)
{
    CardRowDecl r = text(caption, field);
    r.readOnly = !editable;
    return r;
}

// The bar of lists 10 to 70: moving, inserting, posting and cancelling, but no delete.
const QList<CardNavButton> kListNavigator
    = {CardNavButton::First,  CardNavButton::Prior, CardNavButton::Next,  CardNavButton::Last,
       CardNavButton::Insert, CardNavButton::Post,  CardNavButton::Cancel};

CardViewDecl customers()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvCustomer");
    d.header = header("Customer Header", "CUSTTEL", true);
    d.rows = {text("Customer Name", "CUSTOMERNAME"),
              text("Bill To Address Line 1", "BILLTOADD1"),
              text("Bill To Address Line 2", "BILLTOADD2"),
              text("Bill To Address Line 3", "BILLTOADD3"),
              text("Contact Person", "CONTACT"),
              text("Tel #", "TELNO"),
              text("Fax #", "FAXNO"),
              text("Email Address", "EMAIL"),
              number("Terms", "TERMS", termsDisplayFormat(), termsEditFormat()),
              text("Grouping", "GROUPING"),
              text("Ship To Name", "SHIPTONAME"),
              text("Ship To Address Line 1", "SHIPTOADD1"),
              text("Ship To Address Line 2", "SHIPTOADD2"),
              text("Ship To Address Line 3", "SHIPTOADD3"),
              withEditor(text("Web Site", "WEBSITE"), CardEditor::Hyperlink)};
    return d;
}

CardViewDecl items()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvItem");
    // The item code header is read-only; the code is edited in the Item Code row, where the window
    // adds its blank code checks.
    d.header = header("Item Header", "ITEMCODE", false);
    d.rows = {text("Item Type", "ITEMTYPE"),
              text("Item Category", "ITEMCATEGORY"),
              text("Item Code", "ITEMCODE"),
              text("Description", "DESCRIPTION1"),
              text("Description 1", "DESCRIPTION2"),
              number("Selling Price", "SELLPRICE"),
              number("Purchase Price", "BUYPRICE"),
              text("", "UOM"),
              number("Minimum Stock Level", "MINSTKQTY")};
    return d;
}

CardViewDecl salesPersons()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvSalesPerson");
    d.header = header("Sales Person Header", "SALESPERSON", false);
    d.rows
        = {text("Sales Person", "SALESPERSON"),
           number("Commission Rate", "COMMRATE", QStringLiteral("#0.00%"), QStringLiteral("#0.00")),
           text("Tel #", "TELNO"),
           text("Mobile #", "MOBILENO"),
           text("Email Address", "EMAIL"),
           withEditor(text("", "PHOTO"), CardEditor::Picture)};
    return d;
}

CardViewDecl suppliers()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvSupplier");
    d.header = header("Supplier Header", "SUPPLIERNAME", true);
    d.rows = {text("Supplier Name", "SUPPLIERNAME"),
              text("Address Line 1", "ADD1"),
              text("Address Line 2", "ADD2"),
              text("Address Line 3", "ADD3"),
              text("Contact", "CONTACT"),
              text("Tel #", "TELNO"),
              text("Fax #", "FAXNO"),
              text("Email Address", "EMAIL"),
              number("Terms", "TERMS", termsDisplayFormat(), termsEditFormat()),
              text("Grouping", "GROUPING"),
              withEditor(text("Web Site", "WEBSITE"), CardEditor::Hyperlink)};
    return d;
}

CardViewDecl paymentTypes()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvPaymentType");
    d.header = header("Payment Type Header", "PAYTYPE", true);
    d.rows = {text("Payment Type", "PAYTYPE")};
    return d;
}

CardViewDecl processes()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvProcess");
    d.header = header("Process Header", "PROCESSID", true);
    d.rows
        = {text("Process ID", "PROCESSID"),
           text("Description", "DESCRIPTION"),
           number("Rate", "RATE"),
           withEditor(text("Process UOM", "UOM"), CardEditor::FixedList,
                      {QStringLiteral("Minutes"), QStringLiteral("Hours"), QStringLiteral("Days")}),
           number("Est. Duration", "ESTDURATION"),
           withEditor(text("Remark", "REMARK"), CardEditor::Memo),
           withEditor(text("Update Inventory?", "UPDATEINVENTORY"), CardEditor::FixedList,
                      {QStringLiteral("Y"), QStringLiteral("N")})};
    return d;
}

CardViewDecl users()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvUserMain");
    d.header = header("User Header", "USERNAME", true);
    // The header field USERNAME also appears as an editable row.
    d.rows = {text("User ID", "USERID"), text("User Name", "USERNAME"),
              number("User Level", "USERLEVEL"), text("Department", "DEPARTMENT"),
              withEditor(text("Photo", "PHOTO"), CardEditor::Picture)};
    return d;
}

CardViewDecl company()
{
    CardViewDecl d;
    d.name = QStringLiteral("cvCompany");
    d.header = header("Company Name", "COMPANYNAME", true);
    d.rows = {text("Registration #", "COMREGNO"),
              number("Default Term", "DEFAULTTERM", termsDisplayFormat(), termsEditFormat()),
              number("Default Tax %", "DEFAULTTAX", QStringLiteral("##0%"), QStringLiteral("##0")),
              text("VAT Registration #", "VATREGNO"),
              text("Address Line 1", "ADD1"),
              text("Address Line 2", "ADD2"),
              text("Address Line 3", "ADD3"),
              text("Contact Person", "CONTACTPERSON"),
              text("Tel #", "TELNO"),
              text("Fax #", "FAXNO"),
              withEditor(text("Web Site", "WEBSITE"), CardEditor::Hyperlink),
              withEditor(text("Logo", "LOGO"), CardEditor::Picture)};
    // The company details are one row, so the bar only posts or cancels; stdListCards() returns
    // this view before the list bar could replace it.
    d.navigator = {CardNavButton::Post, CardNavButton::Cancel};
    return d;
}

} // namespace

// An unknown code returns the empty declaration: no name, header field, rows or navigator.
CardViewDecl stdListCards(int listCode)
{
    CardViewDecl d;
    switch (listCode) {
    case ListCode::Customer:
        d = customers();
        break;
    case ListCode::Item:
        d = items();
        break;
    case ListCode::SalesPerson:
        d = salesPersons();
        break;
    case ListCode::Supplier:
        d = suppliers();
        break;
    case ListCode::PaymentType:
        d = paymentTypes();
        break;
    case ListCode::Process:
        d = processes();
        break;
    case ListCode::UserMain:
        d = users();
        break;
    case ListCode::Company:
        return company();
    default:
        return d;
    }
    // Reached only by the seven list codes whose cases break out of the switch.
    d.navigator = kListNavigator;
    return d;
}

} // namespace kx
