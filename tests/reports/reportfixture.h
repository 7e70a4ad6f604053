/*
 * Builds a fresh database for each test from this fixture and connects the `Tdm` to it. `SetUp`
 * creates the tables and the selectable procedure, committing each statement on its own, and then
 * fills in the sample rows. `exec` runs one statement in its own committed write transaction and
 * is the path every insert takes. `addDefinition` uses `exec` to store one data set definition, so
 * a test calls it after `SetUp` has made `DSDEFINITION`. Members are built in the order they are
 * declared and destroyed in reverse, so `dm` goes before `db` and `prompter`.
 */
#pragma once

// A small database of our own for the report data source tests: the definition table, an item
// list, invoice headers read through a selectable procedure printinvoice (as the invoice report
// data set reads them), invoice lines, and the layouts table of the catalogue.
#include "data/fbclient.h"
#include "data/tdm.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace kx::test {

class ReportDbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.createEmpty();
        // A fatal failure here returns from `SetUp`, and gtest then skips the test body, so no
        // test runs against a database it could not open.
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        const char *ddl[] = {
            "CREATE GENERATOR GLOBALKEY_ID_GEN",
            "CREATE TABLE DSDEFINITION (KEYID BIGINT NOT NULL PRIMARY KEY, DSNAME VARCHAR(60) "
            "NOT NULL, SQN INTEGER DEFAULT 0, DSTYPE INTEGER DEFAULT 0, HEADERSOURCE VARCHAR(60), "
            "USERNAME VARCHAR(120), FIELDMAPPING BLOB SUB_TYPE TEXT, FILTERFIELDS BLOB SUB_TYPE "
            "TEXT, SQLSELECT BLOB SUB_TYPE TEXT, SQLREFRESH BLOB SUB_TYPE TEXT, SQLUPDATE BLOB "
            "SUB_TYPE TEXT, SQLINSERT BLOB SUB_TYPE TEXT, SQLDELETE BLOB SUB_TYPE TEXT)",
            "CREATE TABLE ITEM (KEYID INTEGER NOT NULL PRIMARY KEY, ITEMCODE VARCHAR(20), "
            "KEYFOLDER INTEGER)",
            "CREATE TABLE INVHDR (KEYID INTEGER NOT NULL PRIMARY KEY, INVOICENO VARCHAR(20), "
            "DOCTYPE INTEGER, KEYFOLDER INTEGER)",
            "CREATE TABLE INVLINE (KEYID INTEGER NOT NULL PRIMARY KEY, FKEYID INTEGER, "
            "ITEMCODE VARCHAR(20), QTY INTEGER)",
            "CREATE PROCEDURE PRINTINVOICE (FKEYFOLDER INTEGER, TKEYFOLDER INTEGER, "
            "DOCTYPE INTEGER) RETURNS (KEYID INTEGER, INVOICENO VARCHAR(20), KEYFOLDER INTEGER) "
            "AS BEGIN FOR SELECT KEYID, INVOICENO, KEYFOLDER FROM INVHDR WHERE DOCTYPE = "
            ":DOCTYPE AND KEYFOLDER BETWEEN :FKEYFOLDER AND :TKEYFOLDER ORDER BY KEYID "
            "INTO :KEYID, :INVOICENO, :KEYFOLDER DO SUSPEND; END",
            "CREATE TABLE RPTHEADER (KEYID BIGINT NOT NULL PRIMARY KEY, RPTNAME VARCHAR(120), "
            "KEYFOLDER INTEGER DEFAULT 1)",
            "CREATE TABLE RPTDETAIL (KEYID BIGINT NOT NULL PRIMARY KEY, RPTHEADERKEYID BIGINT, "
            "RPTNAME VARCHAR(120), REMARK BLOB SUB_TYPE TEXT, RPTCONTENT BLOB SUB_TYPE BINARY, "
            "RPTFILTER BLOB SUB_TYPE TEXT)",
        };
        for (const char *s : ddl) {
            // Each statement is committed before the next one runs, so that later statements, such
            // as the procedure over `INVHDR` and the inserts, find committed tables.
            dm.MainDB.executeImmediate(dm.trWrite, QString::fromUtf8(s));
            dm.trWrite.commit();
        }
        // Trace for `PRINTINVOICE(1, 1, 200)`: `INVHDR` rows 10 and 11 match, 12 is left out by
        // its folder (2) and 13 by its doctype (100), and the result is ordered by `KEYID`.
        const char *rows[] = {
            "INSERT INTO ITEM VALUES (1, 'A1', 1)",
            "INSERT INTO ITEM VALUES (2, 'B2', 1)",
            "INSERT INTO ITEM VALUES (3, 'C3', 2)",
            "INSERT INTO INVHDR VALUES (10, 'INV-10', 200, 1)",
            "INSERT INTO INVHDR VALUES (11, 'INV-11', 200, 1)",
            "INSERT INTO INVHDR VALUES (12, 'INV-12', 200, 2)",
            "INSERT INTO INVHDR VALUES (13, 'CB-13', 100, 1)",
            "INSERT INTO INVLINE VALUES (100, 10, 'A1', 1)",
            "INSERT INTO INVLINE VALUES (101, 10, 'B2', 2)",
            "INSERT INTO INVLINE VALUES (102, 11, 'C3', 3)",
            "INSERT INTO RPTHEADER VALUES (1000, 'Report Lists', 1)",
        };
        for (const char *s : rows)
            exec(QString::fromUtf8(s));
    }

    // Parameters bind by position, so `args[0]` fills the first `?`. With no arguments the
    // statement runs as written, and each call commits on its own.
    void exec(const QString &sql, const QVariantList &args = {})
    {
        Statement st(dm.MainDB);
        TransactionScope scope(dm.trWrite);
        st.prepare(dm.trWrite, sql);
        for (int i = 0; i < args.size(); ++i)
            st.setParam(i, args[i]);
        st.execute();
        st.close();
        // The commit comes after the statement is closed.
        scope.commit();
    }

    // Fields follow the column order of `DSDEFINITION`, and an invalid `QVariant` binds as NULL.
    // With aggregate initialisation, `filters`, `select` and `refresh` can be left out and stay
    // NULL.
    struct Definition
    {
        int keyId;
        QString name;
        int sqn;
        int type;
        QVariant header; // invalid: NULL
        QVariant user;
        QVariant mapping;
        QVariant filters = QVariant();
        QVariant select = QVariant();
        QVariant refresh = QVariant();
    };

    // Always binds NULL to `SQLUPDATE`, `SQLINSERT` and `SQLDELETE`. A `keyId` that is already
    // present breaks the primary key of `KEYID`.
    void addDefinition(const Definition &d)
    {
        exec(QStringLiteral("INSERT INTO DSDEFINITION (KEYID, DSNAME, SQN, DSTYPE, HEADERSOURCE, "
                            "USERNAME, FIELDMAPPING, FILTERFIELDS, SQLSELECT, SQLREFRESH, "
                            "SQLUPDATE, SQLINSERT, SQLDELETE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {d.keyId, d.name, d.sqn, d.type, d.header, d.user, d.mapping, d.filters, d.select,
              d.refresh, QVariant(), QVariant(), QVariant()});
    }

    FakePrompter prompter;
    TempDatabase db;
    Tdm dm;
};

} // namespace kx::test
