// Report data sources over the data module against a real database: the fixed ones, the ones
// built from DSDEFINITION, look-ups by name, the definition readers, the cursor over a dataset
// with its master, and the rewriting as far as it needs the database.
#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "reports/engine/pagedocument.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reportplayer.h"
#include "reports/fixedreportdatasets.h"
#include "reports/preparereport.h"
#include "reports/reportdataset.h"
#include "reports/reportdatasources.h"
#include "tests/reports/reportfixture.h"

using namespace kx;
using kx::test::ReportDbFixture;

namespace {

// Adds two helpers to the database fixture that turn report data sets into string lists for
// comparison. It also adds the mapping and statement shared by the invoice-lines definitions of
// two tests.
class ReportSources : public ReportDbFixture
{
protected:
    // Collects the component name of each set in the order given, so one list comparison checks
    // both membership and order.
    QStringList componentNames(const QList<ReportDataSet *> &sets)
    {
        QStringList names;
        for (const ReportDataSet *s : sets)
            names << s->componentName();
        return names;
    }
    // Every value of one alias over the rows of an open report data set.
    QStringList column(ReportDataSet *rds, const QString &alias)
    {
        QStringList values;
        // Rewinds before reading, so calling it again after each master move starts at the first
        // detail row. An empty set gives an empty list, and the cursor is left at eof.
        for (rds->first(); !rds->eof(); rds->next())
            values << rds->value(alias).toString();
        return values;
    }
    // CursorFollowsTheMasterRow expects aliases() to be only Item and Quantity, while
    // aliases(true) starts with KEYID. So the pairs with a leading dash are kept for linking but
    // left out of the plain alias list.
    const QString lineMapping = QStringLiteral("-KEYID=KEYID\r\n-FKEYID=FKEYID\r\n"
                                               "ITEMCODE=Item\r\nQTY=Quantity\r\n");
    // Binds the detail to the master row through :KEYID. Ordering by KEYID fixes the order of the
    // lines, which the expected "A1,B2" relies on.
    const QString lineSelect = QStringLiteral("SELECT * FROM INVLINE WHERE FKEYID=:KEYID "
                                              "ORDER BY KEYID");
};

} // namespace

// Checks the fifteen fixed sets against their component, user and dataset names. Each set's
// aliases must equal the entry of fixedReportDataSets() at the same index, so the two lists must
// keep the same order.
TEST_F(ReportSources, FixedSetsComeFirstWithTheirNamesDatasetsAndStatements)
{
    const QList<ReportDataSet *> sets = reportDataSets(dm);
    // Asserted rather than expected, because the loop below indexes both sets and expected up to
    // 14.
    ASSERT_EQ(sets.size(), 15);
    struct Expect
    {
        const char *component, *user, *dataset;
    };
    const Expect expected[] = {
        {"rptdsCompany", "Company", "dtCompany"},
        {"rptdsSP", "Sales Person", "dtSalesperson"},
        {"rptdsItem", "Item", "dtItem"},
        {"rptdsPayType", "Payment Type", "dtPaymentType"},
        {"rptdsSupplier", "Supplier", "dtSupplier"},
        {"rptdsInv", "Invoice", "dtInvoice"},
        {"rptdsCash", "Cash Bill", "dtCashBill"},
        {"rptdsPayment", "Payment", "dtPayment"},
        {"rptdsInvSumm", "Invoice Summary", "dtInvoiceSummary"},
        {"rptdsCashBillSumm", "Cash Bill Summary", "dtCashBillSummary"},
        {"rptdsPaySumm", "Payment Summary", "dtPaySummary"},
        {"rptdsFinalSumm", "Final Report Summary", "dtFinalSummary"},
        {"rptdsSalesSumm", "Sales Summary", "dtSalesSummary"},
        {"rptdsItemInSumm", "Item Received Summary", "dtItemInSummary"},
        {"rptdsItemOutSumm", "Item Issued Summary", "dtItemOutSummary"},
    };
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(expected[i].component);
        EXPECT_EQ(sets[i]->componentName(), QLatin1String(expected[i].component));
        EXPECT_EQ(sets[i]->userName(), QLatin1String(expected[i].user));
        ASSERT_NE(sets[i]->dataset(), nullptr);
        EXPECT_EQ(sets[i]->dataset()->objectName(), QLatin1String(expected[i].dataset));
        EXPECT_EQ(sets[i]->fieldAliases(), fixedReportDataSets()[i].aliases);
        EXPECT_FALSE(sets[i]->fields().isEmpty());
    }
    // Report statements: one row by OLD_KEYID for the lists, the procedure for the documents.
    EXPECT_EQ(sets[2]->dataset()->refreshSql(), "SELECT * FROM ITEM WHERE KEYID=:OLD_KEYID");
    EXPECT_EQ(sets[5]->dataset()->refreshSql(),
              "SELECT * FROM printinvoice(:FKEYFOLDER,:TKEYFOLDER,200)");
    EXPECT_EQ(sets[6]->dataset()->refreshSql(),
              "SELECT * FROM printinvoice(:FKEYFOLDER,:TKEYFOLDER,100)");

    // The cash bill is the invoice with its own labels, hidden fields and no detail description.
    const ReportDataSet *cash = sets[6];
    // Bill No is the cash bill's label for INVOICENO, so the look-up by alias and the look-up by
    // name must give the same field index.
    EXPECT_EQ(cash->aliasIndex(QStringLiteral("Bill No")),
              cash->nameIndex(QStringLiteral("INVOICENO")));
    EXPECT_TRUE(cash->fields().at(cash->nameIndex(QStringLiteral("TERMS"))).hidden);
    // nameIndex gives -1 for a field the set does not have.
    EXPECT_EQ(cash->nameIndex(QStringLiteral("DESCRIPTION2")), -1);
    // The invoice has exactly four more aliases than the cash bill.
    EXPECT_EQ(sets[5]->aliases().size() - cash->aliases().size(), 4);
}

// Only the rows with 5 in the fourth place are built here; Plain, with 1, is not. The built rows
// are ordered by the third value (10 to 70), not by insertion order or by the first value.
TEST_F(ReportSources, DefinitionsAreBuiltInSqnOrderWithTheirMasters)
{
    // Inserted out of order: SQN decides. A master named by a later definition is not found yet.
    addDefinition({5, "Late", 40, 5, {}, "Invoice", "KEYID=KEYID", {}, "SELECT * FROM ITEM"});
    addDefinition({1, "Plain", 10, 1, {}, "Plain", {}, {}, "SELECT * FROM ITEM"});
    addDefinition({2,
                   "InvLines",
                   20,
                   5,
                   "dsInvoice",
                   "Invoice Lines",
                   lineMapping,
                   {},
                   lineSelect,
                   lineSelect});
    addDefinition({3, "Early", 30, 5, "dsLate", "Early", {}, {}, "SELECT * FROM ITEM"});
    addDefinition({6, "TwinA", 60, 5, {}, "Twin", {}, {}, "SELECT * FROM ITEM"});
    addDefinition({7, "TwinB", 70, 5, {}, "Twin", {}, {}, "SELECT * FROM ITEM"});

    // Loading still succeeds although Early names dsLate, whose row has a higher third value. The
    // missing master is shown as one error, and Early is built with no master.
    EXPECT_TRUE(LoadReportDataSources(dm));
    EXPECT_EQ(prompter.shown,
              QStringList {"error: " + missingMasterMessage(QStringLiteral("dsLate"))});
    // Built in order of the third value: InvLines 20, Early 30, Late 40, TwinA 60, TwinB 70. Each
    // gets a report set prefixed rptds, a source prefixed ds and a dataset prefixed dt.
    EXPECT_EQ(
        componentNames(builtReportDataSets(dm)),
        (QStringList {"rptdsInvLines", "rptdsEarly", "rptdsLate", "rptdsTwinA", "rptdsTwinB"}));
    EXPECT_EQ(builtDataSourceNames(dm),
              (QStringList {"dsInvLines", "dsEarly", "dsLate", "dsTwinA", "dsTwinB"}));
    // The shared query used while loading must be closed again afterwards.
    EXPECT_FALSE(dm.miscQry->isActive());

    Dataset *lines = dm.findDataset(QStringLiteral("dtInvLines"));
    ASSERT_NE(lines, nullptr);
    // The source found by name is the dataset itself. dsInvoice, named as the master, resolves to
    // dm.dtInvoice.
    EXPECT_EQ(dm.findDataSource(QStringLiteral("dsInvLines")), lines);
    EXPECT_EQ(lines->masterSource(), dm.dtInvoice);
    EXPECT_EQ(lines->selectSql(), lineSelect);
    EXPECT_EQ(lines->deleteSql(), QString()); // NULL reads as empty
    EXPECT_EQ(dm.findDataset(QStringLiteral("dtEarly"))->masterSource(), nullptr);
    EXPECT_EQ(dm.findDataset(QStringLiteral("dtPlain")), nullptr);

    // Look-ups by user name: the earlier of two built ones, and a fixed one before any built.
    EXPECT_EQ(FindReportDataSet(dm, QStringLiteral("Twin"))->componentName(), "rptdsTwinA");
    EXPECT_EQ(FindReportDataSet(dm, QStringLiteral("Invoice"))->componentName(), "rptdsInv");
    // The match is case sensitive: "invoice lines" finds nothing, although "Invoice Lines" exists.
    EXPECT_EQ(FindReportDataSet(dm, QStringLiteral("invoice lines")), nullptr);
    // 15 fixed plus 5 built gives 20.
    EXPECT_EQ(reportDataSourceNames(dm).size(), 20);
    const QList<ReportDataSet *> forLayouts = layoutReportDataSets(dm);
    // Only 18 of the 20 are offered to layouts. Late is among those left out, while the Twin found
    // by name is kept.
    EXPECT_EQ(forLayouts.size(), 18);
    EXPECT_TRUE(forLayouts.contains(FindReportDataSet(dm, QStringLiteral("Twin"))));
    EXPECT_FALSE(forLayouts.contains(findReportDataSetComponent(dm, QStringLiteral("rptdsLate"))));

    // Freeing takes the built ones only; the fixed ones stay.
    FreeReportDataSources(dm);
    EXPECT_EQ(dm.findDataset(QStringLiteral("dtInvLines")), nullptr);
    EXPECT_EQ(dm.findDataSource(QStringLiteral("dsTwinB")), nullptr);
    EXPECT_EQ(FindReportDataSet(dm, QStringLiteral("Invoice Lines")), nullptr);
    EXPECT_EQ(reportDataSets(dm).size(), 15);
    EXPECT_TRUE(builtDatasets(dm).isEmpty());
}

// Each case puts a bad row between a good row (10) and a later row (30). Loading must fail with
// exactly the case's message, keep what was built before the bad row, and build nothing after it.
TEST_F(ReportSources, BuildingStopsAtTheFirstFailure)
{
    struct Case
    {
        const char *name;
        Definition bad;
        QString message;
        // True when the bad row's dataset already exists when its check fails, as with a blank
        // user name, so two built datasets remain instead of one.
        bool datasetOfBadRowStays;
    };
    const Case cases[] = {
        {"blank user name",
         {2, "Blank", 20, 5, {}, "  ", {}, {}, "SELECT * FROM ITEM"},
         "rptdsBlank: the user name of a report data set must not be blank.",
         true},
        {"repeated name",
         {2, "Good", 20, 5, {}, "Again", {}, {}, "SELECT * FROM ITEM"},
         "A component named dtGood already exists.",
         false},
        {"name of a fixed dataset",
         {2, "Item", 20, 5, {}, "Again", {}, {}, "SELECT * FROM ITEM"},
         "A component named dtItem already exists.",
         false},
        {"no identifier",
         {2, "Bad|Name", 20, 5, {}, "Again", {}, {}, "SELECT * FROM ITEM"},
         "\"dtBad|Name\" is not a valid component name.",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the table each round so no row from the previous case is read again.
        exec(QStringLiteral("DELETE FROM DSDEFINITION"));
        prompter.clear();
        addDefinition({1, "Good", 10, 5, {}, "Good", {}, {}, "SELECT * FROM ITEM"});
        addDefinition(c.bad);
        addDefinition({3, "After", 30, 5, {}, "After", {}, {}, "SELECT * FROM ITEM"});

        EXPECT_FALSE(LoadReportDataSources(dm));
        EXPECT_EQ(prompter.errors(), QStringList {c.message});
        EXPECT_NE(FindReportDataSet(dm, QStringLiteral("Good")), nullptr);
        EXPECT_EQ(dm.findDataset(QStringLiteral("dtAfter")), nullptr);
        EXPECT_EQ(builtDatasets(dm).size(), c.datasetOfBadRowStays ? 2 : 1);
        EXPECT_FALSE(dm.miscQry->isActive());
        // Freeing must also drop the half-built dtBlank, so the next case starts from the fixed
        // sets only.
        FreeReportDataSources(dm);
        EXPECT_EQ(dm.findDataset(QStringLiteral("dtGood")), nullptr);
        EXPECT_EQ(dm.findDataset(QStringLiteral("dtBlank")), nullptr);
    }
}

TEST_F(ReportSources, CursorFollowsTheMasterRow)
{
    addDefinition({2,
                   "InvLines",
                   20,
                   5,
                   "dsInvoice",
                   "Invoice Lines",
                   lineMapping,
                   {},
                   lineSelect,
                   lineSelect});
    // The invoice-lines set takes the fixed Invoice set as its master through dsInvoice.
    ASSERT_TRUE(LoadReportDataSources(dm));
    ReportDataSet *invoices = FindReportDataSet(dm, QStringLiteral("Invoice"));
    ReportDataSet *lines = FindReportDataSet(dm, QStringLiteral("Invoice Lines"));
    ASSERT_TRUE(invoices && lines);
    EXPECT_EQ(lines->master(), invoices);
    EXPECT_EQ(lines->aliases(), (QStringList {"Item", "Quantity"}));
    EXPECT_EQ(lines->aliases(true).first(), "KEYID");

    // As the engine reads a master-detail report: master first, details after each move.
    ASSERT_TRUE(PrepareDocumentReport(dm, QStringLiteral("<*DS*>Invoice|rptdsInv\r\n"), 1, 10));
    ASSERT_TRUE(PrepareListReport(dm, QStringLiteral("<*DS*>Invoice|rptdsInv\r\n"), 0, nullptr, 0));
    invoices->open();
    lines->open();
    QStringList seen;
    for (invoices->first(); !invoices->eof(); invoices->next()) {
        // The detail is moved to the current master only by this call. The expected result pairs
        // each invoice with its own lines, and INV-12 with none.
        lines->masterMoved();
        seen << invoices->value(QStringLiteral("Invoice No")).toString() + ":"
                + column(lines, QStringLiteral("Item")).join(QLatin1Char(','));
    }
    // INV-12 has no lines, so its entry ends with an empty detail after the colon.
    EXPECT_EQ(seen, (QStringList {"INV-10:A1,B2", "INV-11:C3", "INV-12:"}));
    // past the last row the source stays on it (summaries and last footers read it)
    EXPECT_EQ(invoices->value(QStringLiteral("Invoice No")).toString(), QStringLiteral("INV-12"));
    lines->close();
    invoices->close();
    // Closing the report set also closes the dataset under it.
    EXPECT_FALSE(dm.dtInvoice->isActive());

    // The same through the report engine: a master band over the invoices, a detail band over
    // their lines, fields by alias.
    ReportPlayer player;
    // Bands name their data set by user name, so every set offered to layouts is registered with
    // the player.
    for (ReportDataSet *rds : layoutReportDataSets(dm))
        player.addDataSource(rds);
    ReportPage *page = player.document().addPage();
    ReportBand *master = page->addBand(BandType::MasterData, QStringLiteral("M"), 5);
    master->dataSet = QStringLiteral("Invoice");
    // Fields are written as [UserName."Alias"], with the alias quoted because it may contain
    // spaces.
    master->add<TextObject>(QStringLiteral("No"), QRectF(0, 0, 50, 5))->text
        = QStringLiteral("[Invoice.\"Invoice No\"]");
    ReportBand *detail = page->addBand(BandType::DetailData, QStringLiteral("D"), 5);
    detail->dataSet = QStringLiteral("Invoice Lines");
    detail->add<TextObject>(QStringLiteral("Line"), QRectF(0, 0, 50, 5))->text
        = QStringLiteral("[Invoice Lines.\"Item\"] x [Invoice Lines.\"Quantity\"]");
    player.prepare();
    QStringList printed;
    for (const PreparedPage &p : player.pages().pages)
        for (const PageItem &item : p.items)
            printed << item.text();
    // Each master row is printed first, followed by its detail rows. INV-12, with no lines, prints
    // only its master row.
    EXPECT_EQ(printed, (QStringList {"INV-10", "A1 x 1", "B2 x 2", "INV-11", "C3 x 3", "INV-12"}));
    // After prepare, the player leaves both the invoice dataset and the lines set closed.
    EXPECT_FALSE(dm.dtInvoice->isActive());
    EXPECT_FALSE(lines->isOpen());
}

// A row is read by its component name, that is rptds plus its name, even when it is not a built
// kind and has no user name.
TEST_F(ReportSources, DefinitionColumnsAndStatementsByName)
{
    addDefinition({1, "ProcessEndType", 95, 2, {}, {}, "Completed\r\nRejected\r\nPaused\r\n"});
    addDefinition({2,
                   "Customer",
                   10,
                   1,
                   {},
                   {},
                   {},
                   {},
                   "SELECT * FROM ITEM",
                   "SELECT * FROM ITEM WHERE KEYID=:OLD_KEYID"});

    // The "old" entry checks that a successful read replaces the list instead of appending to it.
    QStringList list {"old"};
    EXPECT_TRUE(ReadDefinitionColumn(dm, QStringLiteral("rptdsProcessEndType"),
                                     QStringLiteral("FIELDMAPPING"), list));
    // The column is split on CRLF, and the empty text after the final break is dropped.
    EXPECT_EQ(list, (QStringList {"Completed", "Rejected", "Paused"}));
    EXPECT_TRUE(ReadDefinitionColumn(dm, QStringLiteral("rptdsProcessEndType"),
                                     QStringLiteral("FILTERFIELDS"), list));
    EXPECT_TRUE(list.isEmpty()); // NULL
    list = QStringList {"kept"};
    // An unknown name returns false without showing anything and leaves the list untouched.
    EXPECT_FALSE(ReadDefinitionColumn(dm, QStringLiteral("rptdsNone"),
                                      QStringLiteral("FIELDMAPPING"), list));
    EXPECT_EQ(list, QStringList {"kept"});
    EXPECT_TRUE(prompter.shown.isEmpty());
    // An unknown column also returns false and leaves the list untouched, but shows one error
    // naming the column.
    EXPECT_FALSE(ReadDefinitionColumn(dm, QStringLiteral("rptdsProcessEndType"),
                                      QStringLiteral("NOSUCHCOLUMN"), list));
    EXPECT_EQ(list, QStringList {"kept"});
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().first().contains(QLatin1String("NOSUCHCOLUMN")));
    EXPECT_FALSE(dm.miscQry->isActive());

    Dataset *ds = dm.dtStdList;
    // One-letter markers make it visible whether each statement was kept or replaced.
    ds->setStatements("S", "R", "I", "U", "D");
    EXPECT_FALSE(LoadDataSetStatements(dm, ds, QStringLiteral("O'Neil"))); // quoted, no row
    EXPECT_EQ(ds->selectSql(), "S");
    // On success all five statements are replaced from the row. Its NULL columns become empty
    // statements.
    EXPECT_TRUE(LoadDataSetStatements(dm, ds, QStringLiteral("Customer")));
    EXPECT_EQ(ds->selectSql(), "SELECT * FROM ITEM");
    EXPECT_EQ(ds->refreshSql(), "SELECT * FROM ITEM WHERE KEYID=:OLD_KEYID");
    EXPECT_EQ(ds->insertSql(), QString());
    // Still one error, left from the unknown column above: a missing row adds none.
    EXPECT_EQ(prompter.errors().size(), 1);
    EXPECT_FALSE(dm.miscQry->isActive());
}

TEST_F(ReportSources, RewrittenStatementsAreTriedAndLeftClosed)
{
    Dataset *items = dm.dtItem;
    const QString before = items->selectSql();
    // Opens, reads every ITEMCODE by row and closes again, so each check starts from a closed
    // dataset.
    const auto rows = [&] {
        items->open();
        QStringList codes;
        for (int r = 0; r < items->recordCount(); ++r)
            codes << items->valueAt(r, QStringLiteral("ITEMCODE")).toString();
        items->close();
        return codes;
    };

    // Nothing to do: an empty text, or one naming no report data set.
    EXPECT_TRUE(PrepareListReport(dm, QString(), 0, nullptr, 0));
    EXPECT_TRUE(PrepareListReport(dm,
                                  QStringLiteral("<*DS*>Gone|rptdsGone\r\n"
                                                 "rptdsGone|X|X|=|1|\r\n"),
                                  0, nullptr, 0));
    // A data-set section holding only an empty line also succeeds and leaves the statement as it
    // was.
    EXPECT_TRUE(PrepareDocumentReport(dm, QStringLiteral("<*DS*>\r\n"), 1, 5));
    EXPECT_EQ(items->selectSql(), before);

    // One document: the key parameter and the folder condition.
    EXPECT_TRUE(PrepareDocumentReport(dm, QStringLiteral("<*DS*>Item|rptdsItem\r\n"), 1, 2));
    // The rewritten statement is tried, then left closed.
    EXPECT_FALSE(items->isActive());
    EXPECT_EQ(items->selectSql(), "SELECT * FROM ITEM WHERE KEYID=:OLD_KEYID and KEYFOLDER=1");
    EXPECT_EQ(rows(), QStringList {"B2"});

    // A list without filters keeps the key condition, now unbound: no rows, and no failure.
    EXPECT_TRUE(PrepareListReport(dm, QStringLiteral("<*DS*>Item|rptdsItem\r\n"), 0, nullptr, 0));
    EXPECT_EQ(rows(), QStringList());

    // Filters replace the key condition; the memo gets a line per condition.
    QStringList memo {"Filters:"};
    // Filter lines read set|label|field|operator|value|connector. Folder 1 OR code C3 gives all
    // three items, and the memo numbers each condition.
    EXPECT_TRUE(PrepareListReport(dm,
                                  QStringLiteral("<*DS*>Item|rptdsItem\r\n"
                                                 "<*ORDER*>|Item Code=ITEMCODE\r\n"
                                                 "rptdsItem|Folder|KEYFOLDER|=|1|OR\r\n"
                                                 "rptdsItem|Code|ITEMCODE|=|'C3'|\r\n"),
                                  0, &memo, 0));
    EXPECT_EQ(rows(), (QStringList {"A1", "B2", "C3"}));
    // The second condition has an empty connector, which leaves a trailing space in its memo line.
    EXPECT_EQ(memo, (QStringList {"Filters:", "1. Folder = 1 OR", "2. Code = 'C3' "}));

    // Two conditions without a connector between them: the statement cannot be opened.
    EXPECT_FALSE(PrepareListReport(dm,
                                   QStringLiteral("<*DS*>Item|rptdsItem\r\n"
                                                  "rptdsItem|Folder|KEYFOLDER|=|1|\r\n"
                                                  "rptdsItem|Code|ITEMCODE|=|'C3'|\r\n"),
                                   0, nullptr, 0));
    // Even a failed try leaves the dataset closed.
    EXPECT_FALSE(items->isActive());
    // A rewriting that fails before the try leaves the statement as it was.
    items->setRefreshSql(QStringLiteral("SELECT * FROM ITEM WHERE KEYFOLDER>=:FKEYFOLDER"));
    const QString kept = items->selectSql();
    EXPECT_FALSE(PrepareDocumentReport(dm, QStringLiteral("<*DS*>Item|rptdsItem\r\n"), 1, 1));
    EXPECT_EQ(items->selectSql(), kept);
    // That failure is reported only by the return value: nothing is shown.
    EXPECT_TRUE(prompter.shown.isEmpty());
}
