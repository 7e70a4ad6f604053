// The delivered rows: the company, the ADMIN user, the data source definitions and the report
// titles, and that every statement kept in the definitions works against the schema.
#include "data/cipher.h"
#include "data/dsdefinition.h"
#include "data/schemainstaller.h"
#include "data/sqlparams.h"
#include "data/tdm.h"
#include "reports/filtertext.h"
#include "reports/fixedreportdatasets.h"
#include "reports/preparereport.h"
#include "reports/reportdatasources.h"
#include "tests/schema/schemafixture.h"
#include "tests/support/fakeprompter.h"

#include <QSet>

using namespace kx;
using kx::test::FakePrompter;
using kx::test::SchemaTest;
using kx::test::TempDatabase;

namespace {

// Extends SchemaTest with a reader for the DSDEFINITION rows and a prepare that works inside a
// transaction the test controls, so one transaction can carry several statements.
class DeliveredTest : public SchemaTest
{
protected:
    QList<QVariantMap> definitions()
    {
        // Ordered by SQN, so each test walks the definitions in the order the program builds them.
        return rows("SELECT DSNAME, SQN, DSTYPE, HEADERSOURCE, USERNAME, FIELDMAPPING, "
                    "FILTERFIELDS, SQLSELECT, SQLREFRESH, SQLUPDATE, SQLINSERT, SQLDELETE "
                    "FROM DSDEFINITION ORDER BY SQN");
    }
    // Prepares a statement with named parameters, binds them by name from values (missing
    // ones NULL) and returns the prepared statement's column names; executes or opens it when
    // run is set. Throws DbError.
    QStringList prepare(Transaction &tr,
                        Statement &st,
                        const QString &sql,
                        const QVariantMap &values = {},
                        bool run = false)
    {
        // parsed.names holds one name per positional parameter of parsed.sql, in order.
        const ParsedSql parsed = parseNamedParams(sql);
        st.prepare(tr, parsed.sql);
        for (int i = 0; i < parsed.names.size(); ++i)
            st.setParam(i, values.value(parsed.names.at(i).toUpper()));
        QStringList names;
        // Column names are taken right after prepare, so even a statement that is never run
        // reports its output columns.
        for (const ColumnInfo &c : st.columns())
            names << c.alias.toUpper();
        if (run) {
            if (st.kind() == Statement::Kind::Select) {
                st.open();
                // Fetching every row makes the select produce its whole result, so errors raised
                // while rows are produced surface here as well as at prepare.
                while (st.fetch()) { }
                st.close();
            } else {
                st.execute();
            }
        }
        return names;
    }
};

TEST_F(DeliveredTest, CompanyAdminAndKeys)
{
    // The delivered data holds exactly one company row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM COMPANY").toInt(), 1);

    // USERVALID receives the password as it is stored, enciphered by EncipherPassword, not as
    // plain text.
    const QVariantMap ok = call(
        "USERVALID",
        {SchemaInstaller::adminUserId(), EncipherPassword(SchemaInstaller::adminPassword())});
    EXPECT_GT(ok.value("RETVAL").toInt(), 0);
    EXPECT_EQ(ok.value("USERLEVEL").toInt(), 9);

    // Every delivered key lies below the generator, so new rows never collide with them.
    const qlonglong next
        = scalar("SELECT GEN_ID(GLOBALKEY_ID_GEN, 0) FROM RDB$DATABASE").toLongLong();
    for (const char *table : {"COMPANY", "USERMAIN", "RPTHEADER", "DSDEFINITION"})
        EXPECT_LT(scalar(QStringLiteral("SELECT MAX(KEYID) FROM %1").arg(QLatin1String(table)))
                      .toLongLong(),
                  next)
            << table;
    // 1300 is also the highest built-in report KEYID checked in ReportSlotsAndEndTypes.
    EXPECT_GT(next, 1300);
}

TEST_F(DeliveredTest, ThePasswordIsNeverPartOfAUserList)
{
    // Every column value of every user row is compared with the admin's stored text, so the check
    // holds whatever a column is named.
    const QString stored = EncipherPassword(SchemaInstaller::adminPassword());
    for (const QString &sql : {QStringLiteral("SELECT * FROM USERMAIN WHERE KEYFOLDER=1"),
                               QStringLiteral("SELECT * FROM USERMAIN")}) {
        for (const QVariantMap &r : rows(sql))
            for (const QVariant &v : r)
                EXPECT_NE(v.toString(), stored) << qPrintable(sql);
    }
    // The UserMain select is only prepared, not run: its column list alone shows whether PASSCODE
    // would be offered.
    const QVariantMap def = row("SELECT SQLSELECT FROM DSDEFINITION WHERE DSNAME='UserMain'");
    Transaction tr(db, Transaction::Mode::ReadOnly);
    Statement st(db);
    const QStringList cols = prepare(tr, st, def.value("SQLSELECT").toString());
    EXPECT_FALSE(cols.contains("PASSCODE"));
}

TEST_F(DeliveredTest, ReportSlotsAndEndTypes)
{
    // Built-in report KEYIDs; each must exist as a system report that is not the default and whose
    // RPTFILTER begins with "<*DS*>".
    const QList<int> builtIn
        = {103, 105, 107, 109, 111, 120, 122, 201, 203, 205, 210, 220, 1164, 1300};
    for (int slot : builtIn) {
        const QVariantMap r = row("SELECT SYSTEMRPT, DEFAULTRPT, KEYFOLDER, RPTFILTER "
                                  "FROM RPTHEADER WHERE KEYID=?",
                                  {slot});
        // ASSERT stops the test at the first missing slot, since the checks that follow read that
        // row's columns.
        ASSERT_FALSE(r.isEmpty()) << slot;
        EXPECT_EQ(r.value("SYSTEMRPT").toInt(), 1) << slot;
        EXPECT_EQ(r.value("DEFAULTRPT").toInt(), 0) << slot;
        EXPECT_TRUE(r.value("RPTFILTER").toString().startsWith("<*DS*>")) << slot;
    }
    // Catalogue titles: listed by the report view's own statement.
    EXPECT_GE(rows("SELECT * FROM  RPTHEADER where KEYFOLDER=1 and SYSTEMRPT<>1 order by grouping")
                  .size(),
              5);

    const QVariantMap r
        = row("select FIELDMAPPING  from dsdefinition where DSNAME='ProcessEndType'");
    // textLines splits the stored text into lines; the four end types must come in exactly this
    // order.
    EXPECT_EQ(textLines(r.value("FIELDMAPPING").toString()),
              QStringList({"Complete", "In Process", "Reject", "Scrap"}));
}

// Every statement of every definition is accepted by the database, and the definitions agree
// with the rules their readers rely on.
TEST_F(DeliveredTest, EveryDefinitionStatementWorks)
{
    const QStringList required
        = {"Customer",      "Item",          "SP",           "Supplier",
           "PayType",       "Process",       "UserMain",     "ProcessTemplate",
           "WOHeader",      "WOProcessFlow", "WOProcessMat", "WODet",
           "ProcessEndType"};
    QSet<QString> names;
    // Masters a type-5 definition may name before any definition has been seen. Each type-5
    // definition then adds "DS" plus its upper-cased name, so "Customer" would add "DSCUSTOMER"
    // for the definitions after it in SQN order.
    QSet<QString> builtSources = {"DSCOMPANY", "DSINVOICE", "DSCASHBILL", "DSPAYMENT"};
    for (const QVariantMap &d : definitions()) {
        const QString name = d.value("DSNAME").toString();
        SCOPED_TRACE(qPrintable(name));
        EXPECT_FALSE(names.contains(name)) << "names are unique";
        names.insert(name);
        QString select = d.value("SQLSELECT").toString();
        // The ProcessTemplate select holds exactly one %s, filled here with the literal 'T1' so
        // the text can be prepared.
        if (name == QLatin1String("ProcessTemplate")) {
            EXPECT_EQ(select.count(QLatin1String("%s")), 1);
            select.replace(QLatin1String("%s"), QLatin1String("'T1'"));
        }
        // Each definition gets its own transaction, rolled back at the end, so nothing run with
        // run=true is left behind for the next definition.
        Transaction tr(db, Transaction::Mode::ReadWrite);
        tr.start();
        const QVariantMap folders
            = {{"FKEYFOLDER", 1}, {"TKEYFOLDER", 3}, {"KEYID", 1}, {"OLD_KEYID", 1}};
        // These four statements are only prepared, not run, so they are checked against the schema
        // but change no rows.
        for (const char *col : {"SQLREFRESH", "SQLUPDATE", "SQLINSERT", "SQLDELETE"}) {
            const QString sql = d.value(QLatin1String(col)).toString();
            if (sql.isEmpty())
                continue;
            Statement st(db);
            EXPECT_NO_THROW(prepare(tr, st, sql)) << col;
        }
        // Definitions without a select are rolled back here, before continue, so no transaction
        // stays open.
        if (select.isEmpty()) {
            tr.rollback();
            continue;
        }
        Statement st(db);
        QStringList columns;
        // ASSERT, because the checks below read columns and would be meaningless without them.
        ASSERT_NO_THROW(columns = prepare(tr, st, select, folders, true));
        if (name == QLatin1String("Customer")) {
            EXPECT_TRUE(columns.contains("CUSTTEL"));
        }
        // Type 5 definitions must name a USERNAME and can name a master in HEADERSOURCE. That
        // master must be one of the built-in sources or a type-5 definition earlier in SQN order.
        if (d.value("DSTYPE").toInt() == 5) {
            EXPECT_FALSE(d.value("USERNAME").toString().trimmed().isEmpty());
            const QString master = d.value("HEADERSOURCE").toString();
            if (!master.isEmpty()) {
                EXPECT_TRUE(builtSources.contains(master.toUpper()))
                    << "master " << qPrintable(master) << " is built first";
            }
            builtSources.insert(QStringLiteral("DS") + name.toUpper());
            // Aliases and filter fields name columns of the data source.
            for (const char *col : {"FIELDMAPPING", "FILTERFIELDS"}) {
                // Each line may start with "-", which is dropped; the part before "=" must be a
                // column. For example "-CUSTNAME=Name" checks CUSTNAME.
                for (QString line : textLines(d.value(QLatin1String(col)).toString())) {
                    if (line.startsWith(QLatin1Char('-')))
                        line.remove(0, 1);
                    EXPECT_TRUE(columns.contains(line.section(QLatin1Char('='), 0, 0)))
                        << col << ": " << qPrintable(line);
                }
            }
            // The report statement takes appended conditions: no ORDER BY in it.
            EXPECT_FALSE(d.value("SQLREFRESH").toString().toUpper().contains("ORDER BY"));
        }
        tr.rollback();
    }
    // Checked after the loop, once every definition name has been collected.
    for (const QString &n : required)
        EXPECT_TRUE(names.contains(n)) << qPrintable(n);
}

// The report data sources the program declares itself read their filter columns from the rows
// named after "rptds" (rptdsInvSumm -> "InvSumm"), which the start-up builder passes over. Each
// offered column is tried as the filter dialog tries a text before storing it: a condition on
// the column and a sort on it, against the real report statement.
TEST_F(DeliveredTest, FixedReportDataSourcesOfferFilterColumns)
{
    // Records any message the program would show; the test requires it to stay empty at the end.
    FakePrompter prompter;
    Tdm dm;
    // Tdm opens a connection of its own to the same file, alongside db.
    ASSERT_TRUE(dm.ConnectDatabase(tmp.path(), TempDatabase::user(), TempDatabase::password()));
    EXPECT_TRUE(LoadReportDataSources(dm));
    // One built data set per type-5 definition row.
    EXPECT_EQ(builtReportDataSets(dm).size(),
              rows("SELECT KEYID FROM DSDEFINITION WHERE DSTYPE=5").size());

    for (const FixedReportDataSet &f : fixedReportDataSets()) {
        // The definition row must exist under the name left after the prefix.
        const QString name = f.component.mid(5);
        SCOPED_TRACE(qPrintable(name));
        const QVariantMap d
            = row("SELECT DSTYPE, FIELDMAPPING FROM DSDEFINITION WHERE DSNAME=?", {name});
        if (d.isEmpty()) {
            ADD_FAILURE() << "no definition row";
            continue;
        }
        // The row must not be a type-5 definition, the kind counted as built above.
        EXPECT_NE(d.value("DSTYPE").toInt(), 5);
        // The sort marks compare filter lines with these: they are the program's aliases.
        EXPECT_EQ(textLines(d.value("FIELDMAPPING").toString()).join('\n').toStdString(),
                  f.aliases.join('\n').toStdString());

        bool found = false;
        const QList<FilterColumn> columns = reportFilterColumns(dm, f.userName, &found);
        EXPECT_TRUE(found);
        EXPECT_FALSE(columns.isEmpty()) << "no offered column";
        for (const FilterColumn &c : columns) {
            EXPECT_TRUE(c.sortable) << qPrintable(c.field);
            // Builds a filter text under the "userName|component" key with one condition, the
            // column "=" NULL, and a sort on the same column. It then prepares the list report
            // with that text.
            const QString text = joinFilterTextLines(
                filterTextLines(f.userName + QLatin1Char('|') + f.component, {{c.label, c.field}},
                                {{f.component, c.label, c.field, QStringLiteral("="),
                                  QStringLiteral("NULL"), QString()}}));
            EXPECT_TRUE(PrepareListReport(dm, text, 0, nullptr, 0)) << qPrintable(c.field);
        }
    }
    // Comparing the joined text prints every shown message in the failure output.
    EXPECT_EQ(prompter.shown.join('\n').toStdString(), "");
    // The data sets are freed before the connection they use is detached.
    FreeReportDataSources(dm);
    dm.MainDB.detach();
}

// Insert, refresh, update, select and delete of each editor definition on one row: the insert
// puts it into the default folder, and the select finds it again.
TEST_F(DeliveredTest, EditorStatementsRoundTripARow)
{
    // A work order, so that definitions with an FKEYID point at an existing header.
    const qlonglong wo = insertWorkOrder("CHAIR", 5);
    for (const QVariantMap &d : definitions()) {
        if (d.value("DSTYPE").toInt() != 1)
            continue;
        const QString name = d.value("DSNAME").toString();
        SCOPED_TRACE(qPrintable(name));
        const qlonglong key = nextKey();
        // The table is the third space-separated word of SQLDELETE: "DELETE FROM ITEMIN WHERE ..."
        // gives "ITEMIN". This relies on single spaces between the words.
        const QString table = d.value("SQLDELETE").toString().section(QLatin1Char(' '), 2, 2);
        // KEYID and OLD_KEYID hold the same key, so refresh, update and delete all address the
        // inserted row.
        QVariantMap values = {{"KEYID", key},    {"OLD_KEYID", key},   {"FKEYFOLDER", 1},
                              {"TKEYFOLDER", 1}, {"TEMPLATENO", "T1"}, {"FKEYID", wo}};
        {
            Transaction tr(db, Transaction::Mode::ReadWrite);
            tr.start();
            Statement ins(db);
            ASSERT_NO_THROW(prepare(tr, ins, d.value("SQLINSERT").toString(), values, true));
            tr.commit();
        }
        const QVariantMap stored
            = row(QStringLiteral("SELECT * FROM %1 WHERE KEYID=?").arg(table), {key});
        ASSERT_FALSE(stored.isEmpty());
        // KEYFOLDER is checked only for tables that have the column.
        if (stored.contains("KEYFOLDER")) {
            EXPECT_EQ(stored.value("KEYFOLDER").toInt(), 1);
        }

        QString select = d.value("SQLSELECT").toString();
        select.replace(QLatin1String("%s"), QLatin1String("'T1'"));
        // A detail select lists the rows of one parent through FKEYID=:KEYID. KEYID is therefore
        // bound to the work order here and set back to the new key after the fetch.
        if (select.contains(QLatin1String("FKEYID=:KEYID")))
            values["KEYID"] = wo;
        Transaction tr(db, Transaction::Mode::ReadWrite);
        tr.start();
        Statement sel(db);
        prepare(tr, sel, select, values);
        sel.open();
        bool found = false;
        while (sel.fetch())
            found = found || sel.value(QStringLiteral("KEYID")).toLongLong() == key;
        sel.close();
        EXPECT_TRUE(found) << "the select lists the new row";
        values["KEYID"] = key;
        Statement ref(db), upd(db), del(db);
        // Refresh and update run before delete in the same transaction, so both still find the
        // row.
        EXPECT_NO_THROW(prepare(tr, ref, d.value("SQLREFRESH").toString(), values, true));
        EXPECT_NO_THROW(prepare(tr, upd, d.value("SQLUPDATE").toString(), values, true));
        EXPECT_NO_THROW(prepare(tr, del, d.value("SQLDELETE").toString(), values, true));
        tr.commit();
        // After the commit, the delete must have removed the row.
        EXPECT_TRUE(
            row(QStringLiteral("SELECT KEYID FROM %1 WHERE KEYID=?").arg(table), {key}).isEmpty());
    }
}

} // namespace
