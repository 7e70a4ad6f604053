// Connections and transactions of the client layer; statements are in fbstatement.cpp.
#include "data/fbclient.h"
#include "data/fbinternal.h"
#include "data/fbservice.h"

#include <QUtf8StringView>

using namespace Firebird;

namespace kx {

namespace fbinternal {

// The client formats the whole status vector into the buffer. The gds code is taken only when the
// first cluster is an isc_arg_gds entry, and both codes are 0 when there is no error vector.
DbError toDbError(const IStatus *status)
{
    char buffer[4096];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer,
                                               const_cast<IStatus *>(status));
    const ISC_STATUS *errors = const_cast<IStatus *>(status)->getErrors();
    const long gds = (errors && errors[0] == isc_arg_gds) ? long(errors[1]) : 0;
    const int sqlcode = errors ? int(isc_sqlcode(errors)) : 0;
    return DbError(QString::fromLocal8Bit(buffer).trimmed(), gds, sqlcode);
}

QString decodeText(const char *data, int size)
{
    // Pure ASCII takes the Latin-1 path, valid UTF-8 is decoded as UTF-8, and anything else falls
    // back to Latin-1, which maps each byte to one character so none are dropped: bytes C3 A9 give
    // "é" through UTF-8, a lone E9 gives "é" through Latin-1.
    bool ascii = true;
    for (int i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(data, size);
    if (QUtf8StringView(data, size).isValidUtf8())
        return QString::fromUtf8(data, size);
    return QString::fromLatin1(data, size);
}

} // namespace fbinternal

using namespace fbinternal;

namespace {

QByteArray xpbBuffer(IXpbBuilder *b, Status &st)
{
    // The builder's bytes are copied so they remain valid after the builder is disposed.
    return QByteArray(reinterpret_cast<const char *>(b->getBuffer(&st)),
                      int(b->getBufferLength(&st)));
}

} // namespace

namespace {
ServerLogin &configuredServerLogin()
{
    // Function-local static, built on first use; an empty user means no configured login.
    static ServerLogin login;
    return login;
}
} // namespace

ServerLogin fixedServerLogin()
{
    return {QStringLiteral("SYSDBA"), QStringLiteral("gatelocks")};
}

void setConfiguredServerLogin(const ServerLogin &login)
{
    // An empty user resets the whole login, so checking the user alone is enough to tell whether
    // one is set.
    configuredServerLogin() = login.user.isEmpty() ? ServerLogin() : login;
}

ServerLogin serverLogin(const QString &dataSource)
{
    const ServerLogin &configured = configuredServerLogin();
    // The configured login applies only to remote data sources; a local file always gets the fixed
    // login.
    if (!configured.user.isEmpty() && DataSourceLocation::parse(dataSource).isRemote())
        return configured;
    return fixedServerLogin();
}

QString errorText(const std::exception &e)
{
    // For a DbError its stored QString is used instead of what(), so the text is not converted
    // back through a narrow string.
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what()); // our own exceptions carry QString::toStdString() text
}

DbError::DbError(const QString &message, long gdsCode, int sqlCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_gdsCode(gdsCode)
    , m_sqlCode(sqlCode)
{ }

// ---------------------------------------------------------------------------------- Database

Database::Database() = default;

Database::~Database()
{
    // Errors are swallowed because an exception leaving a destructor would terminate the program.
    try {
        detach();
    } catch (...) { }
}

static QByteArray connectionParams(Status &st,
                                   const QString &user,
                                   const QString &password,
                                   const QString &charset,
                                   bool forCreate)
{
    IXpbBuilder *dpb
        = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, charset.toUtf8().constData());
    if (forCreate) {
        // Only a new database gets dialect 3, page size 8192 and default character set NONE;
        // attaching sends only the login and the connection character set.
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertString(&st, isc_dpb_set_db_charset, "NONE");
    }
    QByteArray buf = xpbBuffer(dpb, st);
    dpb->dispose();
    return buf;
}

void Database::open(const QString &path,
                    const QString &user,
                    const QString &password,
                    const QString &charset,
                    bool create)
{
    // Any previous attachment is dropped first. Path, user and password are stored only after
    // guard returns, so a failed open leaves the object unattached and keeps the earlier values.
    detach();
    guard([&] {
        Status st;
        const QByteArray dpb = connectionParams(st, user, password, charset, create);
        const QByteArray file = path.toLocal8Bit();
        const auto *params = reinterpret_cast<const unsigned char *>(dpb.constData());
        IProvider *prov = master()->getDispatcher();
        try {
            m_attachment = create
                ? prov->createDatabase(&st, file.constData(), unsigned(dpb.size()), params)
                : prov->attachDatabase(&st, file.constData(), unsigned(dpb.size()), params);
        } catch (...) {
            prov->release();
            throw;
        }
        prov->release();
    });
    m_path = path;
    m_user = user;
    m_password = password;
}

void Database::attach(const QString &path,
                      const QString &user,
                      const QString &password,
                      const QString &charset)
{
    open(path, user, password, charset, false);
}

void Database::create(const QString &path, const QString &user, const QString &password)
{
    open(path, user, password, QStringLiteral("NONE"), true);
}

void Database::detach()
{
    if (!m_attachment)
        return;
    IAttachment *att = m_attachment;
    // The pointer is cleared before the call, so later calls and the destructor never detach the
    // same attachment twice.
    m_attachment = nullptr;
    try {
        Status st;
        att->detach(&st);
    } catch (const FbException &) {
        // A broken connection cannot be detached cleanly; drop our reference.
        att->release();
    }
}

void Database::executeImmediate(Transaction &tr, const QString &sql)
{
    if (!m_attachment)
        throw DbError(QStringLiteral("Database is not connected"));
    // The transaction is started if needed but not committed; committing is up to the caller.
    tr.startIfNeeded();
    guard([&] {
        Status st;
        m_attachment->execute(&st, tr.handle(), 0, sql.toUtf8().constData(), 3, nullptr, nullptr,
                              nullptr, nullptr);
    });
}

// ------------------------------------------------------------------------------- Transaction

Transaction::Transaction(Database &db, Mode mode)
    : m_db(db)
    , m_mode(mode)
{ }

Transaction::~Transaction()
{
    try {
        rollback();
    } catch (...) { }
}

void Transaction::start()
{
    // A second start on an active transaction does nothing.
    if (m_handle)
        return;
    if (!m_db.isAttached())
        throw DbError(QStringLiteral("Database is not connected"));
    guard([&] {
        Status st;
        IXpbBuilder *tpb
            = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st, m_mode == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write);
        // With no wait, a lock conflict fails at once instead of blocking; read committed with
        // record versions reads the latest committed version of each row.
        tpb->insertTag(&st, isc_tpb_nowait);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        const QByteArray buf = xpbBuffer(tpb, st);
        tpb->dispose();
        m_handle = m_db.handle()->startTransaction(
            &st, unsigned(buf.size()), reinterpret_cast<const unsigned char *>(buf.constData()));
    });
}

void Transaction::commit()
{
    if (!m_handle)
        return;
    guard([&] {
        Status st;
        m_handle->commit(&st);
    });
    // The handle is cleared only after a successful commit; a failing commit leaves the
    // transaction active so a later rollback can still end it.
    m_handle = nullptr; // commit releases the interface
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    ITransaction *h = m_handle;
    // Cleared before the call, so the handle is gone whether rollback succeeds or fails; on
    // failure the reference is released and the error is rethrown as DbError.
    m_handle = nullptr;
    try {
        Status st;
        h->rollback(&st);
    } catch (const FbException &e) {
        h->release();
        throw toDbError(e.getStatus());
    }
}

TransactionScope::TransactionScope(Transaction &tr)
    : m_tr(tr)
{
    // If tr was already running, the destructor without commit still rolls back the whole
    // transaction, including work done before the scope.
    m_tr.startIfNeeded();
}

TransactionScope::~TransactionScope()
{
    if (!m_done) {
        try {
            m_tr.rollback();
        } catch (...) { }
    }
}

void TransactionScope::commit()
{
    // m_done is set only after commit returns, so a throwing commit still leads to the rollback in
    // the destructor.
    m_tr.commit();
    m_done = true;
}

qint64 nextGeneratorValue(Database &db, Transaction &tr, const QString &generator)
{
    Statement st(db);
    TransactionScope scope(tr);
    // GEN_ID with step 1 increments the generator and returns the new value; RDB$DATABASE has a
    // single row, so one fetch reads it.
    st.prepare(tr, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator));
    st.open();
    st.fetch();
    const qint64 v = st.value(0).toLongLong();
    st.close();
    scope.commit();
    return v;
}

} // namespace kx
