#pragma once

#include "data/fbclient.h"
#include "tests/support/tempdatabase.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace kx::test {

// A fresh delivered database per test, attached as the program attaches it, with short helpers
// that run one statement in its own committed transaction (as every post of the program is).
class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Positional "?" parameters. exec() commits; a refused statement throws DbError.
    void exec(const QString &sql, const QVariantList &params = {});
    QList<QVariantMap> rows(const QString &sql, const QVariantList &params = {});
    QVariantMap row(const QString &sql, const QVariantList &params = {}); // first row or {}
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Next value of GLOBALKEY_ID_GEN, as the program draws a key for a new row.
    qlonglong nextKey()
    {
        return scalar("SELECT GEN_ID(GLOBALKEY_ID_GEN, 1) FROM RDB$DATABASE").toLongLong();
    }
    // EXECUTE PROCEDURE name(args...) committed; output values by upper-case name.
    QVariantMap call(const QString &procedure, const QVariantList &args = {});

    // Small builders for the fixtures of the rule tests; each returns the new row's KEYID.
    qlonglong insertReceipt(
        const QString &itemCode, double qty, double unitPrice, const QDate &date, int folder = 1);
    qlonglong insertWorkOrder(const QString &itemCode,
                              double qty,
                              double buyPrice = 40,
                              const QString &status = QString());
    qlonglong insertFlow(qlonglong wo,
                         int sqn,
                         const QString &processId,
                         double rate,
                         const QString &uom,
                         double estDuration,
                         const QString &updateInv);
    qlonglong insertTransaction(qlonglong wo,
                                int sqn,
                                const QString &processId,
                                double inQty,
                                const QDateTime &in,
                                double rate,
                                const QString &uom,
                                double estDuration = 0,
                                const QString &updateInv = "N");
    // UPDATEENDPROCESS with the program's fifteen arguments; returns RETVAL.
    qlonglong endProcess(qlonglong trans, const QDateTime &end, double qty, const QString &type);

    static QDateTime at(const char *text) // "yyyy-MM-dd hh:mm"
    {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm"));
    }

    TempDatabase tmp;
    Database db;
};

} // namespace kx::test
