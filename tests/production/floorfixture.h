#pragma once

// The shop floor in the main window: the production modules over a real database, the hand-
// worked chair flow, stock of its cloth, and the moments of the floor fixed by the test.
#include "data/dataset.h"
#include "production/endprocesspanel.h"
#include "production/floorclock.h"
#include "production/matrecpanel.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"
#include "tests/production/productionfixture.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

namespace kx::test {

// The chair of the shop-floor tests. CUT costs 30 an hour (1.5 hours a unit) and needs 2 of
// CLOTH at 4.25 a unit; SEW costs 96 a day (a quarter of a day a unit), needs 3 of THREAD at
// 0.35 and puts its good output into stock. Template "CHAIR-01" runs CUT then SEW. Stock holds
// CLOTH in two receipts: 12 received 2024-01-10 (key 7002) and 50 received 2024-02-01 (key
// 7001), so the older one has the higher key. THREAD is kept in no stock.
class FloorTest : public ProductionWindowTest
{
protected:
    void SetUp() override
    {
        ProductionWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        rows.item(4001, QStringLiteral("CHAIR"), 45);
        rows.item(4002, QStringLiteral("CLOTH"), 4.25);
        rows.item(4003, QStringLiteral("THREAD"), 0.35);
        receipt(7002, QStringLiteral("CLOTH"), QStringLiteral("2024-01-10"), 12);
        receipt(7001, QStringLiteral("CLOTH"), QStringLiteral("2024-02-01"), 50);
        rows.process(3001, QStringLiteral("CUT"), 30, QStringLiteral("Hours"), 1.5);
        rows.process(3002, QStringLiteral("SEW"), 96, QStringLiteral("Days"), 0.25);
        rows.material(3001, QStringLiteral("CUT"), QStringLiteral("CLOTH"), 4.25, 2);
        rows.material(3002, QStringLiteral("SEW"), QStringLiteral("THREAD"), 0.35, 3);
        rows.step(5001, QStringLiteral("CHAIR-01"), 1, QStringLiteral("CUT"), 30,
                  QStringLiteral("Hours"), 1.5);
        rows.step(5002, QStringLiteral("CHAIR-01"), 2, QStringLiteral("SEW"), 96,
                  QStringLiteral("Days"), 0.25, 1, QStringLiteral("Y"));
    }
    void TearDown() override
    {
        setFloorClock({});
        ProductionWindowTest::TearDown();
    }

    // From now on the floor's "now" is this moment.
    static void at(const QDateTime &moment)
    {
        setFloorClock([moment] { return moment; });
    }
    static QDateTime moment(const char *text)
    {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    }

    void receipt(qint64 key, const QString &item, const QString &date, double qty)
    {
        exec(
            QStringLiteral("INSERT INTO ITEMIN (KEYID, ITEMCODE, RECDATE, DESCRIPTION1, UNITPRICE, "
                           "UOM, RECFROM, RECQTY, ISSUEQTY, TRANTYPE, KEYFOLDER) VALUES (:K, :I, "
                           ":D, :I2, 4.25, 'M', 'Mill', :Q, 0, 'Inventory', 1)"),
            {key, item, date, item, qty});
    }
    // A work order of the chair template, stored with SQL (key, quantity, status, folder).
    void workOrder(qint64 key,
                   double qty,
                   const QString &status = QStringLiteral("ON QUEUE"),
                   int folder = 1)
    {
        exec(QStringLiteral("INSERT INTO WORKORDERHDR (KEYID, WODATE, ITEMCODE, DESCRIPTION1, UOM, "
                            "BUYPRICE, WOQTY, KEYFOLDER) VALUES (:K, '2024-05-06', 'CHAIR', "
                            "'Oak chair', 'PCS', 45, :Q, :F)"),
             {key, qty, folder});
        exec(QStringLiteral("EXECUTE PROCEDURE ADDPROCESSNMAT(:W, 5001)"), {key});
        exec(QStringLiteral("EXECUTE PROCEDURE ADDPROCESSNMAT(:W, 5002)"), {key});
        if (status != QLatin1String("ON QUEUE"))
            setStatus(key, status);
    }
    void setStatus(qint64 workOrder, const QString &status)
    {
        exec(QStringLiteral("UPDATE WORKORDERHDR SET WOSTATUS=:S WHERE KEYID=:K"),
             {status, workOrder});
    }
    // A transaction of the work order's process with SQL, as the start-process editor stores
    // it (the flow row's values copied).
    qint64 transaction(qint64 key, qint64 workOrder, int sqn, double qty, const QDateTime &start)
    {
        exec(QStringLiteral(
                 "INSERT INTO WORKORDERDET (KEYID, FKEYID, INDATETIME, INQTY, PROCESSSQN, "
                 "PROCESSID, RATE, UOM, ESTDURATION, UPDATEINVENTORY, USERID, KEYFOLDER) SELECT "
                 ":K, F.FKEYID, :T, :Q, F.PROCESSSQN, F.PROCESSID, F.RATE, F.UOM, F.ESTDURATION, "
                 "F.UPDATEINVENTORY, 'ADMIN', 1 FROM WORKORDERPROCESSFLOW F WHERE F.FKEYID=:W "
                 "AND F.PROCESSSQN=:S"),
             {key, start, qty, workOrder, sqn});
        return key;
    }
    QVariantMap row(const QString &sql)
    {
        Dataset *q = dm.miscQry;
        q->close();
        q->clearStatements();
        q->setSelectSql(sql);
        q->open();
        QVariantMap out;
        if (!q->isEmpty())
            for (int i = 0; i < q->fieldCount(); ++i)
                out.insert(q->fieldName(i), q->value(i));
        q->close();
        return out;
    }
    double number(const QString &sql) { return scalar(sql).toDouble(); }

    // The transaction view and its levels, once shown.
    void showTransactions()
    {
        ASSERT_TRUE(w->ShowView(640));
        trans = w->levelView(640);
        outputs = w->levelView(642);
        children = w->levelView(643);
        materials = w->levelView(644);
        ASSERT_TRUE(trans && outputs && children && materials);
        endColumn = trans->column(QStringLiteral("tvWOTransEndProcess"));
        matColumn = trans->column(QStringLiteral("tvWOTransMatReceiving"));
        ASSERT_TRUE(endColumn && matColumn);
        endPanel = qobject_cast<EndProcessPanel *>(endColumn->popupPanel());
        matPanel = qobject_cast<MatRecPanel *>(matColumn->popupPanel());
        ASSERT_TRUE(endPanel && matPanel) << "the action cells have no panels";
    }
    // Focuses the transaction row of the key; false when the view does not list it.
    bool focusTransaction(qint64 key)
    {
        return dm.dtMainHdr->locate(QStringLiteral("KEYID"), key)
            && trans->setFocusedRow(dm.dtMainHdr->currentRow());
    }
    // Opens a cell's panel on the transaction; false when the cell did not open.
    bool openCell(GridColumn *column, qint64 key)
    {
        if (!focusTransaction(key))
            return false;
        trans->openPopup(column, dm.dtMainHdr->currentRow());
        return GridPopup::active() != nullptr;
    }
    void closePanel(QWidget *panel, PopupResult result)
    {
        GridPopup::closeWith(panel, result);
        EXPECT_EQ(GridPopup::active(), nullptr);
    }
    // The context menu of the focused detail level as it opens.
    QStringList menuEntries()
    {
        w->pmWOTranPopup();
        QStringList shown;
        for (QAction *a : w->pmWOTran->actions())
            if (a->isVisible())
                shown << a->text();
        return shown;
    }
    QAction *finalizeEntry(const QString &endType)
    {
        for (QAction *a : w->pmiFinalize->actions())
            if (a->text() == endType)
                return a;
        return nullptr;
    }

    GridView *trans = nullptr;
    GridView *outputs = nullptr;
    GridView *children = nullptr;
    GridView *materials = nullptr;
    GridColumn *endColumn = nullptr;
    GridColumn *matColumn = nullptr;
    EndProcessPanel *endPanel = nullptr;
    MatRecPanel *matPanel = nullptr;
};

} // namespace kx::test
