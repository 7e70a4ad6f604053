/*
 * Gives each schema test a database file built by tmp and attached before the test body runs. It
 * also provides short helpers that each open their own transaction, prepare one statement, bind
 * positional parameters in list order, run the statement and commit. rows() turns fetched rows
 * into maps keyed by upper-case column alias, and row() and scalar() narrow that result to the
 * first row and its first value. call() builds an EXECUTE PROCEDURE text with one "?" per argument
 * and reads its output columns the same way. nextKey() and the insert builders rest on scalar()
 * and exec(), so SetUp must have attached db first.
 */
#include "tests/schema/schemafixture.h"

namespace kx::test {

// The file must exist with its schema before attach can open it, so these two calls keep this
// order.
void SchemaTest::SetUp()
{
    tmp.createWithSchema();
    db.attach(tmp.path(), TempDatabase::user(), TempDatabase::password());
}

void SchemaTest::TearDown()
{
    // Ends the attachment that SetUp opened; every helper has already committed its own
    // transaction by then.
    db.detach();
}

// params[0] binds to the first "?", params[1] to the second, and so on, so the list follows the
// order of the marks in sql.
void SchemaTest::exec(const QString &sql, const QVariantList &params)
{
    Transaction tr(db, Transaction::Mode::ReadWrite);
    tr.start();
    Statement st(db);
    st.prepare(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        st.setParam(i, params.at(i));
    st.execute();
    // Committing here makes the change visible to later helpers, each of which runs in a
    // transaction of its own.
    tr.commit();
}

// Keys are upper-cased aliases, so callers look up "JOBNO" whatever case the statement used; two
// columns with the same alias leave only the later value in the map.
QList<QVariantMap> SchemaTest::rows(const QString &sql, const QVariantList &params)
{
    QList<QVariantMap> out;
    Transaction tr(db, Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(db);
    st.prepare(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        st.setParam(i, params.at(i));
    st.open();
    while (st.fetch()) {
        QVariantMap r;
        for (int c = 0; c < st.columns().size(); ++c)
            r.insert(st.columns().at(c).alias.toUpper(), st.value(c));
        out << r;
    }
    st.close();
    tr.commit();
    return out;
}

QVariantMap SchemaTest::row(const QString &sql, const QVariantList &params)
{
    const QList<QVariantMap> all = rows(sql, params);
    // Runs the whole query and keeps only its first row; a query with no rows gives an empty map.
    return all.isEmpty() ? QVariantMap() : all.first();
}

QVariant SchemaTest::scalar(const QString &sql, const QVariantList &params)
{
    const QVariantMap r = row(sql, params);
    // QVariantMap orders its keys, so first() is the value of the alphabetically smallest
    // upper-case alias, not the first selected column; with a single column the two agree.
    return r.isEmpty() ? QVariant() : r.first();
}

QVariantMap SchemaTest::call(const QString &procedure, const QVariantList &args)
{
    // For args {a, b, c} the text becomes "EXECUTE PROCEDURE NAME(?,?,?)"; with no args no
    // parentheses are added.
    QString text = QStringLiteral("EXECUTE PROCEDURE ") + procedure;
    if (!args.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < args.size(); ++i)
            marks << QStringLiteral("?");
        text += QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    Transaction tr(db, Transaction::Mode::ReadWrite);
    tr.start();
    Statement st(db);
    st.prepare(tr, text);
    for (int i = 0; i < args.size(); ++i)
        st.setParam(i, args.at(i));
    st.execute();
    QVariantMap out;
    // After execute the procedure's output values are read from the statement's columns, keyed by
    // upper-case alias as rows() does.
    for (int c = 0; c < st.columns().size(); ++c)
        out.insert(st.columns().at(c).alias.toUpper(), st.value(c));
    tr.commit();
    return out;
}

qlonglong SchemaTest::insertReceipt(
    const QString &itemCode, double qty, double unitPrice, const QDate &date, int folder)
{
    // The key comes from its own committed read of the generator before the insert.
    const qlonglong key = nextKey();
    // The item receiving editor's own insert statement.
    exec("INSERT INTO ITEMIN(KEYID,ITEMCODE,RECDATE,DESCRIPTION1,UNITPRICE, UOM,RECFROM,RECQTY,"
         "ISSUEQTY,LASTISSUEDTO,LASTISSUEDQTY,KEYFOLDER)  VALUES(?,?,?,?,?, ?,?,?,0,'',0,1) ",
         {key, itemCode, date, QString(itemCode + " stock"), unitPrice, "PCS", "Supplier", qty});
    // A second committed statement moves the row; for folder 1 the insert's own value already
    // holds.
    if (folder != 1)
        exec("UPDATE ITEMIN SET KEYFOLDER=? WHERE KEYID=?", {folder, key});
    return key;
}

qlonglong SchemaTest::insertWorkOrder(const QString &itemCode,
                                      double qty,
                                      double buyPrice,
                                      const QString &status)
{
    const qlonglong key = nextKey();
    // An empty status binds an empty QVariant rather than an empty string, so WOSTATUS gets no
    // text value.
    exec("INSERT INTO WORKORDERHDR (KEYID, ITEMCODE, DESCRIPTION1, UOM, BUYPRICE, WOQTY, "
         "WOSTATUS, KEYFOLDER) VALUES (?, ?, ?, 'PCS', ?, ?, ?, 1)",
         {key, itemCode, QString(itemCode + " product"), buyPrice, qty,
          status.isEmpty() ? QVariant() : QVariant(status)});
    return key;
}

qlonglong SchemaTest::insertFlow(qlonglong wo,
                                 int sqn,
                                 const QString &processId,
                                 double rate,
                                 const QString &uom,
                                 double estDuration,
                                 const QString &updateInv)
{
    const qlonglong key = nextKey();
    exec("INSERT INTO WORKORDERPROCESSFLOW (KEYID, FKEYID, PROCESSSQN, PROCESSID, RATE, UOM, "
         "ESTDURATION, UPDATEINVENTORY) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {key, wo, sqn, processId, rate, uom, estDuration, updateInv});
    return key;
}

qlonglong SchemaTest::insertTransaction(qlonglong wo,
                                        int sqn,
                                        const QString &processId,
                                        double inQty,
                                        const QDateTime &in,
                                        double rate,
                                        const QString &uom,
                                        double estDuration,
                                        const QString &updateInv)
{
    const qlonglong key = nextKey();
    exec("INSERT INTO WORKORDERDET (KEYID, FKEYID, INDATETIME, INQTY, PROCESSSQN, PROCESSID, "
         "RATE, UOM, ESTDURATION, UPDATEINVENTORY, USERID, KEYFOLDER) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'ADMIN', 1)",
         {key, wo, in, inQty, sqn, processId, rate, uom, estDuration, updateInv});
    return key;
}

qlonglong
SchemaTest::endProcess(qlonglong trans, const QDateTime &end, double qty, const QString &type)
{
    // The summary row supplies the header values UPDATEENDPROCESS takes; if trans is not among the
    // rows WOHDRTRANSUMMARY(1,3) returns, t is empty and t.value() gives invalid QVariants for
    // those arguments.
    const QVariantMap t = row("SELECT * FROM WOHDRTRANSUMMARY(1,3) WHERE KEYID=?", {trans});
    const QVariantMap out = call(
        "UPDATEENDPROCESS",
        {trans, end, qty, type, QStringLiteral("remark"), t.value("JOBNO"), QStringLiteral("txt"),
         1.5, QStringLiteral("ADMIN"), t.value("WORKORDERNO"), t.value("ITEMCODE"),
         t.value("DESCRIPTION1"), t.value("BUYPRICE"), t.value("UOM"), t.value("LASTID")});
    // A missing RETVAL output converts to 0 through toLongLong.
    return out.value("RETVAL").toLongLong();
}

} // namespace kx::test
