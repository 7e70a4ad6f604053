#pragma once

#include "data/dataset.h"
#include "data/fbclient.h"

#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <functional>

namespace kx {

// The data module: the one object that owns the connection, its three transactions and every
// shared dataset. Exactly one instance exists while the program runs (tests make one per
// fixture); screens reach it through Tdm::instance() / dm().
class Tdm : public QObject
{
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;
    static Tdm *instance();
    // Makes this module the one instance() answers. A new module is made current when it is
    // built; tests that run two workstations (two modules, two connections) in one process
    // switch between them with this.
    void makeCurrent();

    // Connection and transactions
    Database MainDB;
    Transaction trRead; // read only: reading of every dataset
    Transaction trWrite; // read-write: posting and deleting rows
    Transaction trTemp; // read-write: procedure calls and scripts through UniDirQry

    // Shared datasets (component names as stored data: "dtMainHdr", data source "dsMainHdr").
    Dataset *dtMainHdr;
    Dataset *dtCoreHdr;
    Dataset *dtCoreDet;
    Dataset *dtCoreDet1;
    Dataset *dtCoreDet2;
    Dataset *dtStdList;
    Dataset *dtTemp;
    Dataset *dtCompany;
    Dataset *dtRptDetail;
    Dataset *miscQry;
    Dataset *dtItem;
    Dataset *dtSalesperson;
    Dataset *dtSupplier;
    Dataset *dtPaymentType;
    Dataset *dtCashBill;
    Dataset *dtInvoice;
    Dataset *dtPayment;
    Dataset *dtInvoiceSummary;
    Dataset *dtCashBillSummary;
    Dataset *dtPaySummary;
    Dataset *dtFinalSummary;
    Dataset *dtSalesSummary;
    Dataset *dtItemInSummary;
    Dataset *dtItemOutSummary;

    // Every dataset of the module, fixed and dynamic, in creation order.
    QList<Dataset *> datasets() const { return m_datasets; }
    // Look-up by component name: "dtMainHdr" finds the dataset, "dsMainHdr" its data source
    // (which here is the same object). nullptr when absent. Case-insensitive.
    Dataset *findDataset(const QString &componentName) const;
    Dataset *findDataSource(const QString &componentName) const;
    // Registers a dataset built at run time (report data sources) under its "dt" and "ds" names;
    // the module takes ownership. removeDataset deletes it.
    void addDataset(Dataset *ds, const QString &dataSourceName);
    void removeDataset(Dataset *ds);
    // A new dataset on the module's connection and transactions (not registered).
    Dataset *createDataset(const QString &componentName, bool keyGenerator, bool fetchAll);

    // Opens the database (Part of start-up). Shows the data-source message through the prompter
    // and returns false on any failure; never throws.
    bool ConnectDatabase(const QString &path, const QString &user, const QString &password);
    bool isConnected() const { return MainDB.isAttached(); }
    static QString dataSourceMessage();

    // Procedure calls through UniDirQry on trTemp: the text is
    // "EXECUTE  PROCEDURE NAME" + "(?P0,...,?Pn-1)" when there are arguments. Returns the output
    // values by column name (upper case). trTemp is committed after execution; on failure it is
    // rolled back and DbError propagates to the caller. The query is closed in every case.
    static QString procedureCallText(const QString &name, int argCount);
    QVariantMap callProcedure(const QString &name, const QVariantList &args = {});
    // The statement text last prepared by UniDirQry (what was sent, for tests and diagnostics).
    QString lastUniDirSql() const { return m_lastUniDirSql; }

    // Runs one statement through UniDirQry and commits trTemp. With detectParams off the text is
    // sent as it stands (SQL scripts, "SET GENERATOR"); with it on, named parameters are bound
    // from args in order. Throws DbError; nothing is committed on failure.
    void execUniDir(const QString &sql, const QVariantList &args = {}, bool detectParams = true);

    // Log-in (users): USERVALID / CHANGEPASS with enciphered passwords. Failures of the call are
    // shown through the prompter and return false.
    bool ValidateUser(const QString &userId, const QString &password);
    bool
    ChangePassword(const QString &userId, const QString &oldPassword, const QString &newPassword);

    // Workstation date formats on every dataset (after connecting).
    void applyDisplayFormats();

    // Next value of a generator through trWrite (committed).
    qint64 nextGeneratorValue(const QString &generator);

signals:
    void connectedChanged(bool connected);

private:
    // Runs work on a fresh UniDirQry statement, commits trTemp after it and rolls back on failure;
    // the query is closed in every case.
    void runUniDir(const QString &sql, const std::function<void(Statement &)> &work);
    Dataset *makeFixed(const QString &name, const QString &dsName, bool keyGen, bool fetchAll);
    void setupFixedStatements();

    QList<Dataset *> m_datasets;
    QMap<QString, Dataset *> m_byName; // upper-case dt names
    QMap<QString, Dataset *> m_bySource; // upper-case ds names
    QString m_lastUniDirSql;
};

inline Tdm *dm()
{
    return Tdm::instance();
}

} // namespace kx
