/*
 * SetUp gives each test a fresh temporary database, connects the data module to it, creates and
 * fills the three tables, and makes the database's folder the application folder, where the layout
 * tests look for their files. A test then calls buildGrid, which opens the customer, orders and
 * payments datasets before building the grid over their models. showGrid may only follow
 * buildGrid, since it uses the grid. The master, orders and payments pointers are set only by
 * buildGrid and point into views the grid hands back. scalar reads the database directly through
 * its own short transaction, so posted rows can be checked apart from the datasets.
 */
#pragma once

// A small customer database for grid tests: customers with orders and payments (detail rows
// naming their customer in FKEYID), read through the data module's shared datasets, and the
// declaration of a customer view with two detail tabs.

#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/tdm.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridgroupproxy.h"
#include "shell/grid/gridview.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace kx::test {

class GridDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.createEmpty();
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        // The CHECK on AMOUNT is what the posting test relies on to make a post fail. The fixed
        // amounts total 100.50 + 200 + 1000.25 + 50 = 1,350.75, because Delta's NULL adds nothing,
        // and the tests check that total throughout.
        const char *ddl[] = {
            "CREATE GENERATOR GLOBALKEY_ID_GEN",
            "SET GENERATOR GLOBALKEY_ID_GEN TO 100",
            "CREATE TABLE CUSTOMER (KEYID INTEGER NOT NULL PRIMARY KEY, CUSTOMERNAME VARCHAR(40), "
            "CONTACT VARCHAR(40), TERMS INTEGER, GROUPING VARCHAR(20), "
            "AMOUNT NUMERIC(18,2) CHECK (AMOUNT >= 0), EMAIL VARCHAR(40), KEYFOLDER INTEGER)",
            "CREATE TABLE ORDERS (KEYID INTEGER NOT NULL PRIMARY KEY, FKEYID INTEGER, "
            "ITEM VARCHAR(20), QTY NUMERIC(18,2))",
            "CREATE TABLE PAYMENTS (KEYID INTEGER NOT NULL PRIMARY KEY, FKEYID INTEGER, "
            "PAID NUMERIC(18,2))",
            "INSERT INTO CUSTOMER VALUES (1, 'Alpha Trading', 'Ann', 30, 'RETAIL', 100.50, "
            "'ann@alpha', 1)",
            "INSERT INTO CUSTOMER VALUES (2, 'Beta Supplies', 'Bob', 0, 'WHOLESALE', 200, NULL, 1)",
            "INSERT INTO CUSTOMER VALUES (3, 'Gamma Works', 'Cy', 30, 'RETAIL', 1000.25, NULL, 1)",
            "INSERT INTO CUSTOMER VALUES (4, 'Delta Metals', 'Di', 60, 'WHOLESALE', NULL, NULL, 1)",
            "INSERT INTO CUSTOMER VALUES (5, 'Epsilon Foods', 'Ed', 0, 'RETAIL', 50, NULL, 1)",
            "INSERT INTO ORDERS VALUES (11, 1, 'bolt', 5)",
            "INSERT INTO ORDERS VALUES (12, 1, 'nut', 7)",
            "INSERT INTO ORDERS VALUES (13, 3, 'gear', 2)",
            "INSERT INTO PAYMENTS VALUES (21, 1, 80)",
            "INSERT INTO PAYMENTS VALUES (22, 3, 500)",
            "INSERT INTO PAYMENTS VALUES (23, 3, 250.5)",
        };
        // exec commits after each statement, so every row is in the database before any dataset
        // opens.
        for (const char *s : ddl)
            exec(QString::fromUtf8(s));
        // storeLayout with no argument writes tvCustomer.lyt into this folder, as the arrange
        // tests check.
        setApplicationFolder(db.folder());
    }

    void exec(const QString &sql)
    {
        // Each call commits the shared write transaction at once, so no write is left pending
        // between statements.
        dm.MainDB.executeImmediate(dm.trWrite, sql);
        dm.trWrite.commit();
    }

    QVariant scalar(const QString &sql)
    {
        Statement st(dm.MainDB);
        TransactionScope scope(dm.trTemp);
        st.prepare(dm.trTemp, sql);
        st.open();
        // Only the first column of the first row is read; a query with no rows gives a null
        // QVariant.
        const QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        // The statement is closed before the scope commits the temporary transaction.
        scope.commit();
        return v;
    }

    Dataset *openCustomers()
    {
        // dtMainHdr belongs to the data module, so every view built over its model shows what this
        // call opens.
        Dataset *ds = dm.dtMainHdr;
        // The update writes back only AMOUNT and CONTACT, keyed on :OLD_KEYID; customers get no
        // insert or delete statement.
        ds->setStatements(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY KEYID"),
                          QStringLiteral("SELECT * FROM CUSTOMER WHERE KEYID=:OLD_KEYID"),
                          QString(),
                          QStringLiteral("UPDATE CUSTOMER SET AMOUNT=:AMOUNT, CONTACT=:CONTACT "
                                         "WHERE KEYID=:OLD_KEYID"),
                          QString());
        ds->open();
        return ds;
    }

    Dataset *openDetail(Dataset *ds, const QString &table, const QString &columns)
    {
        // The insert's parameter list is built from the column list: "ITEM,QTY" becomes
        // ":ITEM,:QTY", giving VALUES (:KEYID, :FKEYID, :ITEM,:QTY). Ordering by FKEYID, then
        // KEYID, keeps each customer's rows together in key order.
        ds->setStatements(
            QStringLiteral("SELECT * FROM %1 ORDER BY FKEYID, KEYID").arg(table),
            QStringLiteral("SELECT * FROM %1 WHERE KEYID=:OLD_KEYID").arg(table),
            QStringLiteral("INSERT INTO %1 (KEYID, FKEYID, %2) VALUES (:KEYID, :FKEYID, :%3)")
                .arg(table, columns,
                     QString(columns).replace(QLatin1Char(','), QStringLiteral(",:"))),
            QString(), QStringLiteral("DELETE FROM %1 WHERE KEYID=:OLD_KEYID").arg(table));
        ds->open();
        return ds;
    }

    // The customer view: footer count and sum, two detail tabs linked by FKEYID.
    GridViewDecl customerDecl()
    {
        GridViewDecl v;
        v.name = QStringLiteral("tvCustomer");
        v.caption = QStringLiteral("Customer");
        v.tag = 10;
        GridColumnDecl terms = shownColumn(QStringLiteral("TERMS"), QStringLiteral("Terms"));
        // Beta's TERMS is 0, and the grid shows it as "C.O.D", the zero part of this format.
        terms.displayFormat = QStringLiteral("Net ##0 days;;C.O.D");
        v.columns = {shownColumn(QStringLiteral("CUSTOMERNAME"), QStringLiteral("Customer Name")),
                     shownColumn(QStringLiteral("CONTACT"), QStringLiteral("Contact Person")),
                     terms,
                     shownColumn(QStringLiteral("GROUPING"), QStringLiteral("Grouping")),
                     shownColumn(QStringLiteral("AMOUNT"), QStringLiteral("Amount")),
                     hiddenColumn(QStringLiteral("EMAIL"), QStringLiteral("Email")),
                     neverColumn(QStringLiteral("KEYID")),
                     neverColumn(QStringLiteral("KEYFOLDER"))};
        // Index 4 is the AMOUNT column in the list above.
        v.columns[4].displayFormat = QStringLiteral("###,###,##0.00");
        v.footer = {countOf(QStringLiteral("CUSTOMERNAME"), QStringLiteral("Line(s): 0")),
                    sumOf(QStringLiteral("AMOUNT"), QStringLiteral("Total Amt: ###,###,##0.00"))};
        // The views take the shared datasets' models, so rows appear only once openCustomers and
        // openDetail have opened them.
        v.model = dm.dtMainHdr->model();

        GridViewDecl ordersDecl;
        ordersDecl.name = QStringLiteral("tvOrders");
        ordersDecl.caption = QStringLiteral("Orders");
        ordersDecl.tag = 11;
        ordersDecl.columns
            = {shownColumn(QStringLiteral("ITEM"), QStringLiteral("Item")),
               shownColumn(QStringLiteral("QTY"), QStringLiteral("Qty")),
               neverColumn(QStringLiteral("KEYID")), neverColumn(QStringLiteral("FKEYID"))};
        ordersDecl.footer = {countOf(QStringLiteral("ITEM"), QStringLiteral("Line(s): 0")),
                             sumOf(QStringLiteral("QTY"), QStringLiteral("Qty: ##0"))};
        ordersDecl.model = dm.dtCoreDet->model();
        // Detail rows are those whose FKEYID equals the focused customer's KEYID, and a row
        // inserted through this view's navigator takes that key.
        ordersDecl.detailKeyField = QStringLiteral("FKEYID");

        GridViewDecl paymentsDecl;
        paymentsDecl.name = QStringLiteral("tvPayments");
        paymentsDecl.caption = QStringLiteral("Payments");
        paymentsDecl.tag = 12;
        paymentsDecl.columns
            = {shownColumn(QStringLiteral("PAID"), QStringLiteral("Paid")),
               neverColumn(QStringLiteral("KEYID")), neverColumn(QStringLiteral("FKEYID"))};
        paymentsDecl.footer = {sumOf(QStringLiteral("PAID"), QStringLiteral("Paid: ###,##0.00"))};
        paymentsDecl.model = dm.dtCoreDet1->model();
        paymentsDecl.detailKeyField = QStringLiteral("FKEYID");
        v.details = {ordersDecl, paymentsDecl};
        return v;
    }

    // Opens the three datasets and builds the grid over them.
    void buildGrid()
    {
        // The datasets are opened before the grid is built over them.
        openCustomers();
        openDetail(dm.dtCoreDet, QStringLiteral("ORDERS"), QStringLiteral("ITEM,QTY"));
        openDetail(dm.dtCoreDet1, QStringLiteral("PAYMENTS"), QStringLiteral("PAID"));
        grid = std::make_unique<Grid>();
        // addView returns the master; the two detail views come from decl.details and are looked
        // up afterwards by name.
        master = grid->addView(customerDecl());
        orders = grid->view(QStringLiteral("tvOrders"));
        payments = grid->view(QStringLiteral("tvPayments"));
        grid->resize(760, 460);
    }

    void showGrid()
    {
        grid->show();
        grid->activateWindow();
        // Fails the test if the window is not exposed within QTest's default wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        QApplication::processEvents();
    }

    static QStringList texts(GridView *view, const QString &field)
    {
        QStringList out;
        // Rows come in the view's order, after its filter and sort.
        for (int row : view->visibleRows())
            out << view->value(row, field).toString();
        return out;
    }

    static bool waitFor(const std::function<bool()> &condition, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        // Polls every 10 ms; the last check after the loop lets a condition that turns true right
        // at the deadline still pass.
        while (!condition() && t.elapsed() < ms)
            QTest::qWait(10);
        return condition();
    }

    // Saves a screenshot when KX_GRID_SHOTS names a folder.
    static void keepShot(const QImage &image, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KX_GRID_SHOTS");
        // Nothing is saved unless the variable is set, and a failed save goes unreported.
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(name));
    }

    // Collects the messages and errors the code under test shows; the tests read them from shown
    // and errors().
    FakePrompter prompter;
    TempDatabase db;
    Tdm dm;
    // Members are destroyed in reverse order, so the grid goes before the data module and the
    // database its views read.
    std::unique_ptr<Grid> grid;
    GridView *master = nullptr;
    GridView *orders = nullptr;
    GridView *payments = nullptr;
};

} // namespace kx::test
