/*
 * Holds the data module that owns the Firebird connection, its three transactions and the shared
 * datasets, and records which module instance() returns. The constructor builds and registers each
 * fixed dataset, then gives them their SQL. Datasets read through trRead and write through
 * trWrite, while procedure calls and one-off statements go through a fresh statement on trTemp
 * that runUniDir commits or rolls back. Datasets are kept in creation order and in two upper-case
 * name maps, so look-ups ignore case.
 */
#include "data/tdm.h"

#include "data/appglobals.h"
#include "data/cipher.h"
#include "data/formatstring.h"
#include "data/prompter.h"
#include "data/sqlparams.h"

namespace kx {

// The module instance() returns; set by the constructor and makeCurrent, cleared only by the
// destructor of that same module.
static Tdm *g_instance = nullptr;

Tdm *Tdm::instance()
{
    return g_instance;
}

void Tdm::makeCurrent()
{
    g_instance = this;
}

// Every transaction is bound to MainDB here, before any dataset is made, because createDataset
// hands them to each dataset.
Tdm::Tdm(QObject *parent)
    : QObject(parent)
    , trRead(MainDB, Transaction::Mode::ReadOnly)
    , trWrite(MainDB, Transaction::Mode::ReadWrite)
    , trTemp(MainDB, Transaction::Mode::ReadWrite)
{
    setObjectName(QStringLiteral("dm"));
    // The newest module becomes current at once, so instance() works while the datasets below are
    // built.
    g_instance = this;

    dtMainHdr = makeFixed(QStringLiteral("dtMainHdr"), QStringLiteral("dsMainHdr"), false, false);
    dtCoreHdr = makeFixed(QStringLiteral("dtCoreHdr"), QStringLiteral("dsCoreHdr"), true, false);
    dtCoreDet = makeFixed(QStringLiteral("dtCoreDet"), QStringLiteral("dsCoreDet"), true, true);
    dtCoreDet1 = makeFixed(QStringLiteral("dtCoreDet1"), QStringLiteral("dsCoreDet1"), true, true);
    dtCoreDet2 = makeFixed(QStringLiteral("dtCoreDet2"), QStringLiteral("dsCoreDet2"), true, true);
    dtStdList = makeFixed(QStringLiteral("dtStdList"), QStringLiteral("dsStdList"), true, true);
    dtTemp = makeFixed(QStringLiteral("dtTemp"), QStringLiteral("dsTemp"), true, true);
    dtCompany = makeFixed(QStringLiteral("dtCompany"), QStringLiteral("dsCompany"), false, false);
    dtRptDetail
        = makeFixed(QStringLiteral("dtRptDetail"), QStringLiteral("dsRptDetail"), true, false);
    // miscQry gets no data-source name, so only findDataset can find it, not findDataSource.
    miscQry = makeFixed(QStringLiteral("miscQry"), QString(), false, true);
    dtItem = makeFixed(QStringLiteral("dtItem"), QStringLiteral("dsItem"), true, false);
    dtSalesperson
        = makeFixed(QStringLiteral("dtSalesperson"), QStringLiteral("dsSalesperson"), true, false);
    dtSupplier = makeFixed(QStringLiteral("dtSupplier"), QStringLiteral("dsSupplier"), true, false);
    dtPaymentType
        = makeFixed(QStringLiteral("dtPaymentType"), QStringLiteral("dsPaymentType"), true, false);
    dtCashBill
        = makeFixed(QStringLiteral("dtCashBill"), QStringLiteral("dsCashBill"), false, false);
    dtInvoice = makeFixed(QStringLiteral("dtInvoice"), QStringLiteral("dsInvoice"), false, false);
    dtPayment = makeFixed(QStringLiteral("dtPayment"), QStringLiteral("dsPayment"), false, false);
    dtInvoiceSummary = makeFixed(QStringLiteral("dtInvoiceSummary"),
                                 QStringLiteral("dsInvoiceSummary"), false, false);
    dtCashBillSummary = makeFixed(QStringLiteral("dtCashBillSummary"),
                                  QStringLiteral("dsCashBillSummary"), false, false);
    dtPaySummary
        = makeFixed(QStringLiteral("dtPaySummary"), QStringLiteral("dsPaySummary"), false, false);
    dtFinalSummary
        = makeFixed(QStringLiteral("dtFinalSummary"), QStringLiteral("dsFinalSumm"), false, false);
    dtSalesSummary
        = makeFixed(QStringLiteral("dtSalesSummary"), QStringLiteral("dsSalesSumm"), false, false);
    dtItemInSummary = makeFixed(QStringLiteral("dtItemInSummary"),
                                QStringLiteral("dsItemInSummary"), false, false);
    dtItemOutSummary = makeFixed(QStringLiteral("dtItemOutSummary"),
                                 QStringLiteral("dsItemOutSummary"), false, false);
    setupFixedStatements();
}

// Datasets are closed before their transactions are rolled back. Errors from rollback and detach
// are swallowed because a destructor must not throw.
Tdm::~Tdm()
{
    for (Dataset *ds : m_datasets)
        ds->close();
    try {
        trRead.rollback();
        trWrite.rollback();
        trTemp.rollback();
        MainDB.detach();
    } catch (...) { }
    // Another module may have been made current since; it is left in place.
    if (g_instance == this)
        g_instance = nullptr;
}

Dataset *Tdm::createDataset(const QString &componentName, bool keyGenerator, bool fetchAll)
{
    // The new dataset reads through trRead and posts through trWrite. Its parent is the module,
    // but it is not registered in the look-up maps.
    auto *ds = new Dataset(componentName, MainDB, trRead, trWrite, this);
    ds->setKeyGenerator(keyGenerator);
    ds->setFetchAllOnOpen(fetchAll);
    return ds;
}

Dataset *Tdm::makeFixed(const QString &name, const QString &dsName, bool keyGen, bool fetchAll)
{
    Dataset *ds = createDataset(name, keyGen, fetchAll);
    addDataset(ds, dsName);
    return ds;
}

void Tdm::addDataset(Dataset *ds, const QString &dataSourceName)
{
    // Reparenting gives the module ownership even for a dataset built elsewhere.
    ds->setParent(this);
    m_datasets << ds;
    // QMap::insert replaces an existing entry, so a second dataset with the same name wins the
    // look-up while m_datasets keeps both.
    m_byName.insert(ds->objectName().toUpper(), ds);
    if (!dataSourceName.isEmpty())
        m_bySource.insert(dataSourceName.toUpper(), ds);
}

void Tdm::removeDataset(Dataset *ds)
{
    m_datasets.removeAll(ds);
    // Every map entry that points at ds is erased, not just the one under its own name.
    for (auto it = m_byName.begin(); it != m_byName.end();)
        it = it.value() == ds ? m_byName.erase(it) : std::next(it);
    for (auto it = m_bySource.begin(); it != m_bySource.end();)
        it = it.value() == ds ? m_bySource.erase(it) : std::next(it);
    // Detail datasets still linked to ds are unlinked before it is deleted, so none keeps a
    // pointer to a freed master.
    for (Dataset *other : std::as_const(m_datasets))
        if (other->masterSource() == ds)
            other->setMasterSource(nullptr);
    delete ds;
}

Dataset *Tdm::findDataset(const QString &componentName) const
{
    return m_byName.value(componentName.toUpper(), nullptr);
}

Dataset *Tdm::findDataSource(const QString &componentName) const
{
    return m_bySource.value(componentName.toUpper(), nullptr);
}

void Tdm::setupFixedStatements()
{
    // By the dtRptDetail texts below, the five texts are select, refresh, insert, update and
    // delete. dtCompany gets empty insert and delete texts.
    dtCompany->setStatements(
        QStringLiteral("SELECT * FROM COMPANY C ORDER BY C.COMPANYNAME"),
        QStringLiteral("SELECT * FROM COMPANY C WHERE C.KEYID=:OLD_KEYID"), QString(),
        QStringLiteral("UPDATE COMPANY SET COMPANYNAME=:COMPANYNAME, COMREGNO=:COMREGNO, "
                       "DEFAULTTERM=:DEFAULTTERM, DEFAULTTAX=:DEFAULTTAX, VATREGNO=:VATREGNO, "
                       "ADD1=:ADD1, ADD2=:ADD2, ADD3=:ADD3, CONTACTPERSON=:CONTACTPERSON, "
                       "TELNO=:TELNO, FAXNO=:FAXNO, WEBSITE=:WEBSITE, LOGO=:LOGO "
                       "WHERE KEYID=:OLD_KEYID"),
        QString());
    dtCompany->setUpdateTable(QStringLiteral("COMPANY"));

    dtRptDetail->setStatements(
        QStringLiteral("SELECT KEYID, RPTHEADERKEYID, RPTNAME, REMARK, RPTCONTENT, RPTFILTER "
                       "FROM RPTDETAIL ORDER BY RPTHEADERKEYID, RPTNAME"),
        QStringLiteral("SELECT KEYID, RPTHEADERKEYID, RPTNAME, REMARK, RPTCONTENT, RPTFILTER "
                       "FROM RPTDETAIL WHERE KEYID=:OLD_KEYID"),
        QStringLiteral("INSERT INTO RPTDETAIL (KEYID, RPTHEADERKEYID, RPTNAME, REMARK, RPTCONTENT, "
                       "RPTFILTER) VALUES (:KEYID, :RPTHEADERKEYID, :RPTNAME, :REMARK, "
                       ":RPTCONTENT, :RPTFILTER)"),
        QStringLiteral("UPDATE RPTDETAIL SET RPTHEADERKEYID=:RPTHEADERKEYID, RPTNAME=:RPTNAME, "
                       "REMARK=:REMARK, RPTCONTENT=:RPTCONTENT, RPTFILTER=:RPTFILTER "
                       "WHERE KEYID=:OLD_KEYID"),
        QStringLiteral("DELETE FROM RPTDETAIL WHERE KEYID=:OLD_KEYID"));
    dtRptDetail->setUpdateTable(QStringLiteral("RPTDETAIL"));

    struct ListSpec
    {
        Dataset *ds;
        const char *table;
        const char *order;
        const char *columns; // inserted columns besides KEYID and KEYFOLDER
    };
    const ListSpec lists[] = {
        {dtItem, "ITEM", " ORDER BY ITEMCODE", nullptr},
        {dtSalesperson, "SALESPERSON", "", nullptr},
        {dtSupplier, "SUPPLIER", "", nullptr},
        {dtPaymentType, "PAYMENTTYPE", "", nullptr},
    };
    // Each list dataset gets select, refresh and delete texts and its update table; for dtItem the
    // select reads "SELECT * FROM ITEM WHERE KEYFOLDER>=:FKEYFOLDER and KEYFOLDER<=:TKEYFOLDER
    // ORDER BY ITEMCODE".
    for (const ListSpec &l : lists) {
        const QString table = QString::fromLatin1(l.table);
        // The order text carries its own leading space, so %2 is appended directly and an empty
        // order adds nothing.
        l.ds->setSelectSql(QStringLiteral("SELECT * FROM %1 WHERE KEYFOLDER>=:FKEYFOLDER and "
                                          "KEYFOLDER<=:TKEYFOLDER%2")
                               .arg(table, QString::fromLatin1(l.order)));
        l.ds->setRefreshSql(QStringLiteral("SELECT * FROM %1 WHERE KEYID=:OLD_KEYID").arg(table));
        l.ds->setDeleteSql(QStringLiteral("DELETE FROM %1 WHERE KEYID=:OLD_KEYID").arg(table));
        l.ds->setUpdateTable(table);
    }

    struct DocSpec
    {
        Dataset *ds;
        const char *select;
    };
    // Invoice and cash-bill datasets call the same procedures and differ only in the last argument
    // passed.
    const DocSpec docs[] = {
        {dtInvoice, "SELECT * FROM printinvoice(:FKEYFOLDER,:TKEYFOLDER,200)"},
        {dtCashBill, "SELECT * FROM printinvoice(:FKEYFOLDER,:TKEYFOLDER,100)"},
        {dtPayment, "SELECT * FROM printpayment(:FKEYFOLDER,:TKEYFOLDER)"},
        {dtInvoiceSummary, "SELECT * FROM invoicesummary(:FKEYFOLDER,:TKEYFOLDER,200)"},
        {dtCashBillSummary, "SELECT * FROM invoicesummary(:FKEYFOLDER,:TKEYFOLDER,100)"},
        {dtPaySummary, "SELECT * FROM paymentsummary(:FKEYFOLDER,:TKEYFOLDER)"},
        {dtFinalSummary, "SELECT * FROM finalsummary(:FKEYFOLDER,:TKEYFOLDER)"},
        {dtSalesSummary, "SELECT * FROM salessummary(:FKEYFOLDER,:TKEYFOLDER)"},
        {dtItemInSummary, "SELECT * FROM iteminsummary(:FKEYFOLDER,:TKEYFOLDER)"},
        {dtItemOutSummary, "SELECT * FROM itemoutsummary(:FKEYFOLDER,:TKEYFOLDER)"},
    };
    for (const DocSpec &d : docs) {
        // The report statement of a document dataset is its select.
        d.ds->setSelectSql(QString::fromLatin1(d.select));
        d.ds->setRefreshSql(QString::fromLatin1(d.select));
    }
}

QString Tdm::dataSourceMessage()
{
    return QStringLiteral(
        "Kx data source not available or appear to be corrupted.\r\n"
        "For Standard User, please make sure the Kx.FDB is in the application folder.\r\n"
        "For Pro User, please enter the path of data source correctly and restart application "
        "again.\r\n"
        "If Kx.FDB is stored in the correct folder/path, then it might be corrupted.\r\n"
        "Please contact your nearest vendor for details, sorry for any inconvenience.");
}

bool Tdm::ConnectDatabase(const QString &path, const QString &user, const QString &password)
{
    // Datasets are closed and all three transactions rolled back before attaching, so nothing is
    // left open when the connection changes.
    try {
        for (Dataset *ds : std::as_const(m_datasets))
            ds->close();
        trRead.rollback();
        trWrite.rollback();
        trTemp.rollback();
        // Only exceptions derived from std::exception are caught below, and they are shown as the
        // fixed data-source message, not the error's own text.
        MainDB.attach(path, user, password, QStringLiteral("NONE"));
    } catch (const std::exception &) {
        prompter().error(dataSourceMessage());
    }
    // The signal fires on success and failure alike, carrying the real attach state.
    emit connectedChanged(MainDB.isAttached());
    return MainDB.isAttached();
}

// For name "USERVALID" and argCount 2 this gives "EXECUTE  PROCEDURE USERVALID(?P0,?P1)". With
// argCount zero or less no parentheses are added.
QString Tdm::procedureCallText(const QString &name, int argCount)
{
    QString sql = QStringLiteral("EXECUTE  PROCEDURE ") + name;
    if (argCount > 0) {
        QStringList markers;
        for (int i = 0; i < argCount; ++i)
            markers << QStringLiteral("?P%1").arg(i);
        sql += QLatin1Char('(') + markers.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return sql;
}

// Shared by callProcedure and execUniDir. Each call gets its own statement on MainDB, so nothing
// carries over from one call to the next.
void Tdm::runUniDir(const QString &sql, const std::function<void(Statement &)> &work)
{
    // The text is recorded before running, so lastUniDirSql also shows a statement that failed.
    m_lastUniDirSql = sql;
    Statement UniDirQry(MainDB);
    try {
        work(UniDirQry);
        // The statement is closed before trTemp is committed.
        UniDirQry.close();
        trTemp.commit();
    } catch (...) {
        UniDirQry.close();
        // A failing rollback is swallowed so that throw; rethrows the original error, not the
        // rollback's.
        try {
            trTemp.rollback();
        } catch (...) { }
        throw;
    }
}

QVariantMap Tdm::callProcedure(const QString &name, const QVariantList &args)
{
    // The marker count comes from args.size(), so the text always has exactly one marker per
    // argument.
    const QString text = procedureCallText(name, int(args.size()));
    QVariantMap out;
    runUniDir(text, [&](Statement &UniDirQry) {
        // The statement is prepared from what parseNamedParams returns for the text, and arguments
        // are bound by position 0 to n-1.
        UniDirQry.prepare(trTemp, parseNamedParams(text).sql);
        for (int i = 0; i < args.size(); ++i)
            UniDirQry.setParam(i, args[i]);
        UniDirQry.execute();
        const QList<ColumnInfo> &cols = UniDirQry.columns();
        // Output values are keyed by upper-cased column alias; if two columns share an alias, the
        // later one overwrites the earlier.
        for (int i = 0; i < cols.size(); ++i)
            out.insert(cols[i].alias.toUpper(), UniDirQry.value(i));
    });
    return out;
}

void Tdm::execUniDir(const QString &sql, const QVariantList &args, bool detectParams)
{
    runUniDir(sql, [&](Statement &UniDirQry) {
        if (detectParams) {
            UniDirQry.prepare(trTemp, parseNamedParams(sql).sql);
            // Binding stops at the shorter of args and the statement's parameters: extra arguments
            // are ignored, and missing ones are left unbound.
            for (int i = 0; i < args.size() && i < UniDirQry.params().size(); ++i)
                UniDirQry.setParam(i, args[i]);
        } else {
            UniDirQry.prepare(trTemp, sql);
        }
        // A select is opened and closed at once, and its rows are discarded; other statements are
        // executed.
        if (UniDirQry.kind() == Statement::Kind::Select) {
            UniDirQry.open();
            UniDirQry.close();
        } else {
            UniDirQry.execute();
        }
    });
}

// A failed call shows the database's own words (or the failure's text) as an error.
static void showCallError(const std::exception &e)
{
    prompter().error(errorText(e));
}

bool Tdm::ValidateUser(const QString &userId, const QString &password)
{
    try {
        // Passwords are enciphered before the call, so the procedure only ever sees enciphered
        // text.
        const QVariantMap out
            = callProcedure(QStringLiteral("USERVALID"), {userId, EncipherPassword(password)});
        // The user level is stored whether or not the check passed. A missing USERLEVEL column
        // reads as 0.
        session().currentUserLevel = out.value(QStringLiteral("USERLEVEL")).toInt();
        // Only a positive RETVAL counts as valid; a missing RETVAL reads as 0 and fails.
        return out.value(QStringLiteral("RETVAL")).toInt() > 0;
    } catch (const std::exception &e) {
        // On failure the error is shown and currentUserLevel keeps its earlier value.
        showCallError(e);
        return false;
    }
}

bool Tdm::ChangePassword(const QString &userId,
                         const QString &oldPassword,
                         const QString &newPassword)
{
    try {
        const QVariantMap out
            = callProcedure(QStringLiteral("CHANGEPASS"),
                            {userId, EncipherPassword(oldPassword), EncipherPassword(newPassword)});
        // Success is a positive RETVAL, exactly as in ValidateUser.
        return out.value(QStringLiteral("RETVAL")).toInt() > 0;
    } catch (const std::exception &e) {
        showCallError(e);
        return false;
    }
}

void Tdm::applyDisplayFormats()
{
    // Formats are read afresh on each call; datasets added later keep theirs until this runs
    // again.
    for (Dataset *ds : std::as_const(m_datasets))
        ds->setDateFormats(shortDateFormat(), shortDateTimeFormat(), shortTimeFormat());
}

qint64 Tdm::nextGeneratorValue(const QString &generator)
{
    // The kx:: qualifier is needed because this member hides the free function of the same name.
    return kx::nextGeneratorValue(MainDB, trWrite, generator);
}

} // namespace kx
