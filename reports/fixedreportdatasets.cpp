/*
 * Holds the fixed catalogue of report data sets. Each entry pairs a component name, a user name
 * and a data source with an ordered list of "FIELD=Alias" lines. Most lists are newline-separated
 * literals split into lines. The cash bill and cash bill summary sets are derived from the invoice
 * and invoice summary lists through variant, which rewrites or drops lines by field name while
 * keeping their positions. fixedReportDataSets builds the list once, on first use, and hands out a
 * reference to that single copy.
 */
#include "reports/fixedreportdatasets.h"

namespace kx {

namespace {

// Splits on "\n" only. A trailing "\n" would add an empty last line, and none of the literals here
// end with one. Lines keep their leading "-" when they have one.
QStringList lines(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char('\n'));
}

// A variant of a mapping: lines replaced by field name, some lines dropped.
QStringList
variant(QStringList base, const QStringList &replacements, const QStringList &dropped = {})
{
    // The field of a line is the text before its first "=", with one leading "-" removed. So
    // "-TERMS=TERMS" and "TERMS=Terms" both have field TERMS, and a line without "=" is its own
    // field.
    const auto fieldOf = [](const QString &line) {
        QString f = line.section(QLatin1Char('='), 0, 0);
        return f.startsWith(QLatin1Char('-')) ? f.mid(1) : f;
    };
    // Each replacement overwrites, in place, every base line with the same field, so the position
    // stays while the alias and hidden marker change. For example, "INVOICENO=Invoice No" becomes
    // "INVOICENO=Bill No" and "TERMS=Terms" becomes the hidden "-TERMS=TERMS". A replacement whose
    // field is absent from base changes nothing and adds no line.
    for (const QString &r : replacements)
        for (QString &line : base)
            if (fieldOf(line) == fieldOf(r))
                line = r;
    // Dropped names are plain field names without "-", and each one removes every matching line
    // whatever its marker.
    for (const QString &d : dropped)
        base.removeIf([&](const QString &line) { return fieldOf(line) == d; });
    // base was taken by value, so the shared invoice lists passed in stay unchanged for the
    // entries that use them directly.
    return base;
}

// Shared by the invoice and cash bill data sets. The cash bill list is derived from these lines,
// so editing a field here changes both unless variant overrides that field.
const char *const kInvoice
    = "-KEYID=KEYID\nINVOICENO=Invoice No\nINVDATE=Invoice Date\nTERMS=Terms\n"
      "SALESPERSON=Sales Person\nCUSTOMERNAME=Bill To\nBILLTOADD1=Bill To Address Line 1\n"
      "BILLTOADD2=Bill To Address Line 2\nBILLTOADD3=Bill To Address Line 3\nSHIPTONAME=Ship To\n"
      "SHIPTOADD1=Ship To Address Line 1\nSHIPTOADD2=Ship To Address Line 2\n"
      "SHIPTOADD3=Ship To Address Line 3\nSHIPDATE=Shipping Date\nSHIPVIA=Ship Via\n"
      "SHIPTERM=Shipping Term\nCUSTOMERREFNO=Customer Ref No\nTAX1=Tax 1\nTAX2=Tax 2\n"
      "SHIPPINGFEE=Shipping Fee\nDEPOSIT=Deposit\nPAIDAMT=Paid Amount\nVATTAX=VAT Tax\n"
      "DISCOUNT=Discount\nITEMCODE=Item Code\nDESCRIPTION1=Item Description\n"
      "DESCRIPTION2=Detail Description\nUNITPRICE=Rate\nUNIT=Qty/Hours\nUOM=UOM\n"
      "LINEDISCOUNT=Line Discount\nLINETAX1=Line Tax\nREMARK=Remark\nKEYFOLDER=Folder";

// Shared by the invoice summary and cash bill summary sets. It adds month, year, status, gross,
// paid, net and balance columns that the document-level invoice list lacks, and it has no item
// lines.
const char *const kInvoiceSummary
    = "-KEYID=KEYID\nINVOICENO=Invoice No\nINVDATE=Invoice Date\nINVMONTH=Invoice In Month\n"
      "INVYEAR=Invoice In Year\nTERMS=Terms\nSALESPERSON=Sales Person\nCUSTOMERNAME=Bill To\n"
      "SHIPDATE=Shipping Date\nSHIPMONTH=Ship In Month\nSHIPYEAR=Ship In Year\nSHIPVIA=Ship Via\n"
      "SHIPTERM=Shipping Term\nTAX1=Tax 1\nTAX2=Tax 2\nSHIPPINGFEE=Shipping Fee\n"
      "DEPOSIT=Deposit\nPAIDAMT=Paid Amount\nINVSTATUS=Invoice Status\nVATTAX=VAT Tax\n"
      "DISCOUNT=Discount\nAMOUNT=Gross Amount\nKEYFOLDER=Folder\nTOTALPAID=Total Paid\n"
      "NETAMOUNT=Net Amount\nBALANCE=Balance Amount\nSHIPTONAME=Ship To\n"
      "SHIPTOADD1=Ship To Address Line 1\nSHIPTOADD2=Ship To Address Line 2\n"
      "SHIPTOADD3=Ship To Address Line 3\nBILLTOADD1=Bill To Address Line 1\n"
      "BILLTOADD2=Bill To Address Line 2\nBILLTOADD3=Bill To Address Line 3\nREMARK=Remark";

QList<FixedReportDataSet> build()
{
    // Split once here, so the plain and derived entries start from the same lines.
    const QStringList invoice = lines(kInvoice);
    const QStringList invoiceSummary = lines(kInvoiceSummary);
    // Converts the Latin-1 literals to QString; the aliases are taken exactly as prepared.
    const auto make = [](const char *component, const char *user, const char *source,
                         const QStringList &aliases) {
        return FixedReportDataSet {QString::fromLatin1(component), QString::fromLatin1(user),
                                   QString::fromLatin1(source), aliases};
    };
    // Fifteen entries, returned in this order. The cash bill entry replaces five lines and drops
    // DESCRIPTION2; the cash bill summary replaces nine and drops none. The final summary and
    // sales summary lists have no KEYID line.
    return {
        make("rptdsCompany", "Company", "dsCompany",
             lines("-KEYID=KEYID\nCOMPANYNAME=Company Name\nCOMREGNO=Comp Registration No\n"
                   "DEFAULTTERM=Default Term\nDEFAULTTAX=Default Tax\n"
                   "VATREGNO=VAT Registration No\nADD1=Address Line 1\nADD2=Address Line 2\n"
                   "ADD3=Address Line 3\nCONTACTPERSON=Contact Person\nTELNO=Phone No\n"
                   "FAXNO=Fax No\nWEBSITE=Website\nLOGO=Logo")),
        make("rptdsSP", "Sales Person", "dsSalesperson",
             lines("-KEYID=KEYID\nSALESPERSON=Sales Person\nCOMMRATE=Commission Rate\n"
                   "TELNO=Phone No\nMOBILENO=Mobile No\nEMAIL=Email Address\nPHOTO=Photo\n"
                   "KEYFOLDER=Folder")),
        make("rptdsItem", "Item", "dsItem",
             lines("-KEYID=KEYID\nITEMCODE=Item Code\nITEMTYPE=Item Type\n"
                   "ITEMCATEGORY=Item Category\nDESCRIPTION1=Description Line 1\n"
                   "DESCRIPTION2=Description Line 2\nSELLPRICE=Selling Price\n"
                   "BUYPRICE=Purchase Price\nUOM=UOM\nMINSTKQTY=Minimum Item Level\n"
                   "-TAXABLE=TAXABLE\nKEYFOLDER=Folder")),
        make("rptdsPayType", "Payment Type", "dsPaymentType",
             lines("-KEYID=KEYID\nPAYTYPE=Payment Type\nKEYFOLDER=Folder")),
        make("rptdsSupplier", "Supplier", "dsSupplier",
             lines("-KEYID=KEYID\nSUPPLIERNAME=Supplier Name\nADD1=Address Line 1\n"
                   "ADD2=Address Line 2\nADD3=Address Line 3\nCONTACT=Contact Person\n"
                   "TELNO=Phone No\nFAXNO=Fax No\nEMAIL=Email Address\nTERMS=Terms\n"
                   "GROUPING=Grouping\nWEBSITE=Website\nKEYFOLDER=Folder")),
        make("rptdsInv", "Invoice", "dsInvoice", invoice),
        make("rptdsCash", "Cash Bill", "dsCashBill",
             variant(invoice,
                     {QStringLiteral("INVOICENO=Bill No"), QStringLiteral("INVDATE=Bill Date"),
                      QStringLiteral("-TERMS=TERMS"), QStringLiteral("-DEPOSIT=DEPOSIT"),
                      QStringLiteral("-PAIDAMT=PAIDAMT")},
                     {QStringLiteral("DESCRIPTION2")})),
        make("rptdsPayment", "Payment", "dsPayment",
             lines("-KEYID=KEYID\nPAYNO=Payment No\nPAYDATE=Payment Date\nSUPPLIERNAME=Pay To\n"
                   "ADD1=Address Line 1\nADD2=Address Line 2\nADD3=Address Line 3\n"
                   "PAYTYPE=Pay For\nPAYMETHOD=Pay By\nPAYMETHODNO=Cheque/Card No\n"
                   "DOCNO=Document No\nDESCRIPTION1=Description\nAMOUNT=Amount\nTAX1=Tax\n"
                   "REMARK=Remark\nKEYFOLDER=Folder")),
        make("rptdsInvSumm", "Invoice Summary", "dsInvoiceSummary", invoiceSummary),
        make("rptdsCashBillSumm", "Cash Bill Summary", "dsCashBillSummary",
             variant(invoiceSummary,
                     {QStringLiteral("INVOICENO=Bill No"), QStringLiteral("INVDATE=Bill Date"),
                      QStringLiteral("INVMONTH=Bill In Month"),
                      QStringLiteral("INVYEAR=Bill In Year"), QStringLiteral("-TERMS=TERMS"),
                      QStringLiteral("-DEPOSIT=DEPOSIT"), QStringLiteral("-PAIDAMT=PAIDAMT"),
                      QStringLiteral("-INVSTATUS=INVSTATUS"),
                      QStringLiteral("-TOTALPAID=TOTALPAID")})),
        make("rptdsPaySumm", "Payment Summary", "dsPaySummary",
             lines("-KEYID=KEYID\nPAYNO=Payment No\nPAYDATE=Payment Date\n"
                   "PAYMONTH=Pay In Month\nPAYYEAR=Pay In Year\nSUPPLIERNAME=Pay To\n"
                   "GROUPING=Grouping\nPAYTYPE=Pay For\nPAYMETHOD=Pay By\nAMOUNT=Amount\n"
                   "KEYFOLDER=Folder")),
        make("rptdsFinalSumm", "Final Report Summary", "dsFinalSumm",
             lines("DOCTYPE=Document Type\nDOCYEAR=Document Year\nDOCMONTH=Document Month\n"
                   "DOCDATE=Document Date\nDOCNO=Document No\nBALANCE=Balance\n"
                   "NETAMOUNT=Net Amount\nKEYFOLDER=Folder")),
        make("rptdsSalesSumm", "Sales Summary", "dsSalesSumm",
             lines("DOCTYPE=Document Type\nDOCDATE=Document Date\nDOCMONTH=Document Month\n"
                   "DOCYEAR=Document Year\nSALESPERSON=Sales Person\nCUSTOMERNAME=Customer\n"
                   "GROUPING=Grouping\nSHIPDATE=Ship Date\nSHIPMONTH=Ship Month\n"
                   "SHIPYEAR=Ship Year\nSHIPVIA=Ship Via\nNETAMOUNT=Net Amount\n"
                   "BALANCE=Balance\nKEYFOLDER=Folder")),
        make("rptdsItemInSumm", "Item Received Summary", "dsItemInSummary",
             lines("-KEYID=KEYID\nITEMTYPE=Item Type\nITEMCATEGORY=Item Category\n"
                   "ITEMCODE=Item Code\nRECMONTH=Received Month\nRECYEAR=Received Year\n"
                   "DESCRIPTION1=Description\nUNITPRICE=Unit Price\nUOM=UOM\n"
                   "RECFROM=Received From\nRECQTY=Received Qty\nISSUEQTY=Issued Qty\n"
                   "BALANCEQTY=Balance Qty\nRECDATE=Received Date\nRECAMOUNT=Received Amount\n"
                   "ISSUEAMOUNT=Issued Amount\nBALANCEAMOUNT=Balance Amount\n"
                   "LASTISSUEDQTY=Last Issued Qty\nLASTISSUEDTO=Last Issued To\n"
                   "LASTISSUEDDATE=Last Issued Date\nKEYFOLDER=Folder")),
        make("rptdsItemOutSumm", "Item Issued Summary", "dsItemOutSummary",
             lines("-KEYID=KEYID\n-FKEYID=FKEYID\nITEMTYPE=Item Type\n"
                   "ITEMCATEGORY=Item Category\nITEMCODE=Item Code\nISSUEMONTH=Issued Month\n"
                   "ISSUEYEAR=Issued Year\nDESCRIPTION1=Description\nUNITPRICE=Unit Price\n"
                   "UOM=UOM\nISSUETO=Issued To\nISSUEQTY=Issued Qty\nISSUEDATE=Issued Date\n"
                   "ISSUEAMOUNT=Issued Amount\nKEYFOLDER=Folder")),
    };
}

} // namespace

const QList<FixedReportDataSet> &fixedReportDataSets()
{
    // A function-local static, built on the first call with language-guaranteed thread-safe
    // initialization and reused afterwards. Callers get a reference to this one list, not a copy.
    static const QList<FixedReportDataSet> all = build();
    return all;
}

} // namespace kx
