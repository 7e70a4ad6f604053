#include "data/fbservice.h"
#include "data/fbinternal.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

using namespace Firebird;

namespace kx {

namespace {

using fbinternal::master;
using fbinternal::toDbError;

// True when the status vector names the error code anywhere (the first code is often a general
// one, "I/O error", with the telling code further down).
bool hasErrorCode(IStatus *status, ISC_STATUS code)
{
    const ISC_STATUS *v = status->getErrors();
    while (v && *v != isc_arg_end) {
        const ISC_STATUS type = v[0];
        if (type == isc_arg_gds && v[1] == code)
            return true;
        v += (type == isc_arg_cstring) ? 3 : 2;
    }
    return false;
}

// One attachment to a service manager: starts one action and reads its output to the end.
// The output must always be read to the end before the service is left: an embedded service
// that is still running when the process shuts the client down never finishes.
class ServiceSession
{
public:
    ServiceSession(const QString &serviceManager, const ServiceCredentials &c)
        : m_status(master()->getStatus())
    {
        IUtil *util = master()->getUtilInterface();
        IXpbBuilder *spb = util->getXpbBuilder(&m_status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        try {
            spb->insertString(&m_status, isc_spb_user_name, c.user.toUtf8().constData());
            spb->insertString(&m_status, isc_spb_password, c.password.toUtf8().constData());
            IProvider *prov = master()->getDispatcher();
            try {
                m_service = prov->attachServiceManager(
                    &m_status, serviceManager.toLocal8Bit().constData(),
                    spb->getBufferLength(&m_status), spb->getBuffer(&m_status));
            } catch (...) {
                prov->release();
                throw;
            }
            prov->release();
        } catch (const FbException &e) {
            spb->dispose();
            const DbError error = toDbError(e.getStatus());
            m_status.dispose();
            throw error;
        }
        spb->dispose();
    }

    ~ServiceSession()
    {
        if (m_service) {
            try {
                m_service->detach(&m_status);
            } catch (const FbException &) {
                m_service->release();
            }
        }
        m_status.dispose();
    }

    ServiceSession(const ServiceSession &) = delete;
    ServiceSession &operator=(const ServiceSession &) = delete;

    IXpbBuilder *startBuilder()
    {
        return master()->getUtilInterface()->getXpbBuilder(&m_status, IXpbBuilder::SPB_START,
                                                           nullptr, 0);
    }
    ThrowStatusWrapper *status() { return &m_status; }

    // Starts the action built in spb (disposed here) and hands every output line to onLine.
    void run(IXpbBuilder *spb, const ServiceLineHandler &onLine)
    {
        std::exception_ptr handlerError;
        try {
            try {
                m_service->start(&m_status, spb->getBufferLength(&m_status),
                                 spb->getBuffer(&m_status));
            } catch (...) {
                spb->dispose();
                throw;
            }
            spb->dispose();
            const unsigned char request[] = {isc_info_svc_line};
            // The buffer length travels as a 16-bit number: keep it below 64 KB.
            unsigned char buffer[32000];
            for (;;) {
                m_service->query(&m_status, 0, nullptr, sizeof request, request, sizeof buffer,
                                 buffer);
                const unsigned char *p = buffer;
                if (*p != isc_info_svc_line)
                    break; // isc_info_end: nothing more to say
                const unsigned length
                    = unsigned(isc_vax_integer(reinterpret_cast<const char *>(p + 1), 2));
                if (length == 0)
                    break; // the service has finished
                if (handlerError)
                    continue; // keep draining, the error is raised below
                const QString chunk
                    = QString::fromLocal8Bit(reinterpret_cast<const char *>(p + 3), int(length));
                try {
                    deliver(chunk, onLine);
                } catch (...) {
                    handlerError = std::current_exception();
                }
            }
        } catch (const FbException &e) {
            throw toDbError(e.getStatus());
        }
        if (handlerError)
            std::rethrow_exception(handlerError);
    }

private:
    // One answer may hold several lines (a prompt of the restore), each with trailing blanks.
    static void deliver(const QString &chunk, const ServiceLineHandler &onLine)
    {
        const QStringList lines = chunk.split(QLatin1Char('\n'));
        for (QString line : lines) {
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
            if (!line.isEmpty() && onLine)
                onLine(line);
        }
    }

    ThrowStatusWrapper m_status;
    IService *m_service = nullptr;
};

QByteArray local8(const QString &s)
{
    return s.toLocal8Bit();
}

// An attachment through the bare interfaces, for the cases where the whole status vector
// matters or the database is to be dropped. Throws FbException.
IAttachment *
rawAttach(ThrowStatusWrapper &status, const QString &dataSource, const ServiceCredentials &c)
{
    IXpbBuilder *dpb
        = master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    IProvider *prov = master()->getDispatcher();
    IAttachment *att = nullptr;
    try {
        dpb->insertString(&status, isc_dpb_user_name, c.user.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, c.password.toUtf8().constData());
        att = prov->attachDatabase(&status, local8(dataSource).constData(),
                                   dpb->getBufferLength(&status), dpb->getBuffer(&status));
    } catch (...) {
        dpb->dispose();
        prov->release();
        throw;
    }
    dpb->dispose();
    prov->release();
    return att;
}

} // namespace

// -------------------------------------------------------------------------- DataSourceLocation

DataSourceLocation DataSourceLocation::parse(const QString &dataSource)
{
    DataSourceLocation loc;
    loc.path = dataSource;
    // URL forms: inet://host[:port]/path, inet4://, inet6://.
    for (const char *scheme : {"inet://", "inet4://", "inet6://"}) {
        const QLatin1String s(scheme);
        if (dataSource.startsWith(s, Qt::CaseInsensitive)) {
            const int slash = dataSource.indexOf(QLatin1Char('/'), s.size());
            if (slash < 0)
                return loc;
            loc.prefix = dataSource.left(slash + 1);
            loc.path = dataSource.mid(slash + 1);
            return loc;
        }
    }
    // host:path, host/port:path, [ipv6]:path. A single letter before the colon is a drive, and
    // a path that starts with a folder separator or a dot is a local file.
    int colon = -1;
    if (dataSource.startsWith(QLatin1Char('['))) {
        const int close = dataSource.indexOf(QLatin1String("]:"));
        if (close > 0)
            colon = close + 1;
    } else {
        colon = dataSource.indexOf(QLatin1Char(':'));
    }
    if (colon < 2)
        return loc;
    const QString host = dataSource.left(colon);
    if (host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('.'))
        || host.contains(QLatin1Char('\\')))
        return loc;
    loc.prefix = dataSource.left(colon + 1);
    loc.path = dataSource.mid(colon + 1);
    return loc;
}

QString DataSourceLocation::onServer(const QString &fileName) const
{
    if (isRemote() && fileName.startsWith(prefix, Qt::CaseInsensitive))
        return fileName.mid(prefix.size());
    return fileName;
}

// ---------------------------------------------------------------------------------- FbService

void FbService::backup(const QString &dataSource,
                       const QString &backupFile,
                       const ServiceCredentials &credentials,
                       const ServiceLineHandler &onLine)
{
    const DataSourceLocation loc = DataSourceLocation::parse(dataSource);
    ServiceSession session(loc.serviceManager(), credentials);
    try {
        IXpbBuilder *spb = session.startBuilder();
        spb->insertTag(session.status(), isc_action_svc_backup);
        spb->insertString(session.status(), isc_spb_dbname, local8(loc.path).constData());
        spb->insertString(session.status(), isc_spb_bkp_file,
                          local8(loc.onServer(backupFile)).constData());
        spb->insertTag(session.status(), isc_spb_verbose);
        session.run(spb, onLine);
    } catch (const FbException &e) {
        throw toDbError(e.getStatus());
    }
}

void FbService::restore(const QString &backupFile,
                        const QString &dataSource,
                        RestoreMode mode,
                        const ServiceCredentials &credentials,
                        const ServiceLineHandler &onLine)
{
    const DataSourceLocation loc = DataSourceLocation::parse(dataSource);
    ServiceSession session(loc.serviceManager(), credentials);
    try {
        IXpbBuilder *spb = session.startBuilder();
        spb->insertTag(session.status(), isc_action_svc_restore);
        spb->insertString(session.status(), isc_spb_bkp_file,
                          local8(loc.onServer(backupFile)).constData());
        spb->insertString(session.status(), isc_spb_dbname, local8(loc.path).constData());
        spb->insertTag(session.status(), isc_spb_verbose);
        spb->insertInt(session.status(), isc_spb_options,
                       mode == RestoreMode::ReplaceExisting ? isc_spb_res_replace
                                                            : isc_spb_res_create);
        session.run(spb, onLine);
    } catch (const FbException &e) {
        throw toDbError(e.getStatus());
    }
}

QString FbService::backupFileName(const QString &databasePath)
{
    const int dot = databasePath.lastIndexOf(QLatin1Char('.'));
    const bool threeLetterExtension = dot >= 0 && dot == databasePath.size() - 4
        && !databasePath.mid(dot + 1).contains(QLatin1Char('/'))
        && !databasePath.mid(dot + 1).contains(QLatin1Char('\\'));
    QString name = threeLetterExtension
        ? databasePath.left(databasePath.size() - 3) + QStringLiteral("fbk")
        : databasePath + QStringLiteral(".fbk");
    if (name.compare(databasePath, Qt::CaseInsensitive) == 0)
        name = databasePath + QStringLiteral(".fbk");
    return name;
}

// ------------------------------------------------------------------------------ restoreSafely

namespace {

// What the engine says about an existing database.
struct DatabaseProbe
{
    enum State { Missing, Open, InUseElsewhere, Unreadable } state = Missing;
    QString fileName; // the file as the engine names it (aliases resolved)
    int otherConnections = 0;
    QString error;
};

DatabaseProbe probe(const QString &dataSource, const ServiceCredentials &c)
{
    DatabaseProbe result;
    Database db;
    try {
        db.attach(dataSource, c.user, c.password);
        Transaction tr(db, Transaction::Mode::ReadOnly);
        tr.start();
        Statement st(db);
        st.prepare(tr, QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"));
        st.open();
        if (st.fetch())
            result.fileName = st.value(0).toString().trimmed();
        st.close();
        Statement others(db);
        others.prepare(tr,
                       QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                      "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                      "AND MON$SYSTEM_FLAG = 0"));
        others.open();
        if (others.fetch())
            result.otherConnections = others.value(0).toInt();
        others.close();
        tr.commit();
        db.detach();
        result.state = DatabaseProbe::Open;
        return result;
    } catch (const DbError &e) {
        result.error = e.message();
    }
    // Find out why it would not open: held by another engine (a server or another program) is
    // not the same as a damaged or missing file.
    ThrowStatusWrapper status(master()->getStatus());
    try {
        rawAttach(status, dataSource, c)->detach(&status);
        result.state = DatabaseProbe::Open; // it opened this time after all
    } catch (const FbException &e) {
        IStatus *s = e.getStatus();
        if (hasErrorCode(s, isc_already_opened) || hasErrorCode(s, isc_lock_conflict))
            result.state = DatabaseProbe::InUseElsewhere;
        else
            result.state = DatabaseProbe::Unreadable;
    }
    status.dispose();
    return result;
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// A name beside `file` that does not exist yet: file + "." + what + "-" + time stamp.
QString besideName(const QString &file, const QString &what)
{
    const QString base = file + QLatin1Char('.') + what + QLatin1Char('-') + stamp();
    QString name = base;
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = base + QLatin1Char('-') + QString::number(i);
    return name;
}

// A new database name on a server beside `path`: kx.fdb -> kx-restored-20240131-101500.fdb, with
// "-2", "-3" ... added for a second restore in the same second.
QString restoredNameOnServer(const QString &path, int number = 1)
{
    const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QString tag = QStringLiteral("-restored-") + stamp();
    if (number > 1)
        tag += QLatin1Char('-') + QString::number(number);
    if (dot > sep + 1)
        return path.left(dot) + tag + path.mid(dot);
    return path + tag;
}

// True when a database of that name opens: a name on a server is taken.
bool databaseOpens(const QString &dataSource, const ServiceCredentials &c)
{
    ThrowStatusWrapper status(master()->getStatus());
    bool opens = false;
    try {
        rawAttach(status, dataSource, c)->detach(&status);
        opens = true;
    } catch (const FbException &) { }
    status.dispose();
    return opens;
}

void refuseIfInUse(const DatabaseProbe &p, const QString &file)
{
    if (p.state == DatabaseProbe::InUseElsewhere)
        throw DbError(QStringLiteral("The database %1 is in use by another program or server; "
                                     "it was not replaced.\n%2")
                          .arg(file, p.error));
    if (p.state == DatabaseProbe::Open && p.otherConnections > 0)
        throw DbError(QStringLiteral("The database %1 is in use by %2 other connection(s); "
                                     "it was not replaced.")
                          .arg(file)
                          .arg(p.otherConnections));
}

// A restore whose backup file ends too early is not reported as a failure by every server:
// the engine stops at the missing end and leaves the new database in single-user maintenance
// (a complete restore always brings it online as its last step). So a restored database counts
// only when it opens and is online.
void checkRestored(const QString &dataSource, const ServiceCredentials &c)
{
    int shutdownMode = -1;
    try {
        Database db;
        db.attach(dataSource, c.user, c.password);
        Transaction tr(db, Transaction::Mode::ReadOnly);
        tr.start();
        Statement st(db);
        st.prepare(tr, QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"));
        st.open();
        if (st.fetch())
            shutdownMode = st.value(0).toInt();
        st.close();
        tr.commit();
        db.detach();
    } catch (const DbError &e) {
        throw DbError(
            QStringLiteral("The restored database cannot be opened.\n%1").arg(e.message()));
    }
    if (shutdownMode != 0)
        throw DbError(QStringLiteral("The restore did not finish: the backup file is incomplete "
                                     "or damaged."));
}

// Removes a database that this restore created and found incomplete, on a server as well.
bool dropCreated(const QString &dataSource, const ServiceCredentials &c)
{
    ThrowStatusWrapper status(master()->getStatus());
    IAttachment *att = nullptr;
    bool dropped = false;
    try {
        att = rawAttach(status, dataSource, c);
        att->dropDatabase(&status); // releases the attachment when it succeeds
        dropped = true;
    } catch (const FbException &) {
        // Left for the administrator: the error shown names the restore that failed.
        if (att)
            att->release();
    }
    status.dispose();
    return dropped;
}

// Runs the restore into a database that does not exist yet and checks that it is complete;
// a partial result is removed again.
void restoreNew(const QString &backupFile,
                const QString &target,
                const ServiceCredentials &c,
                const ServiceLineHandler &onLine)
{
    const bool local = !DataSourceLocation::parse(target).isRemote();
    try {
        FbService::restore(backupFile, target, FbService::RestoreMode::CreateNew, c, onLine);
    } catch (...) {
        if (local)
            QFile::remove(target); // did not exist before: whatever is there is ours
        throw;
    }
    try {
        checkRestored(target, c);
    } catch (...) {
        if (local)
            QFile::remove(target);
        else
            dropCreated(target, c);
        throw;
    }
}

RestoreResult restoreOnServer(const QString &backupFile,
                              const DataSourceLocation &loc,
                              const ServiceCredentials &c,
                              const ServiceLineHandler &onLine)
{
    const QString dataSource = loc.dataSourceOf(loc.path);
    const DatabaseProbe p = probe(dataSource, c);
    RestoreResult result;
    if (p.state == DatabaseProbe::Missing || p.state == DatabaseProbe::Unreadable) {
        // Nothing usable there to protect is not the same as nothing there: only create.
        restoreNew(backupFile, dataSource, c, onLine);
        result.restoredTo = dataSource;
        result.replacedDatabase = true;
        result.notes << QStringLiteral("The database was created from the backup: %1")
                            .arg(result.restoredTo);
        return result;
    }
    // The trial: the backup goes into a new database beside the one in use and must come out
    // complete and online. Until then the database in use is not touched.
    const QString base = p.fileName.isEmpty() ? loc.path : p.fileName;
    QString copy = loc.dataSourceOf(restoredNameOnServer(base));
    for (int n = 2; databaseOpens(copy, c); ++n)
        copy = loc.dataSourceOf(restoredNameOnServer(base, n));
    restoreNew(backupFile, copy, c, onLine);
    result.restoredTo = copy;

    const auto leftInPlace = [&](const QString &why) {
        result.notes << QStringLiteral("The backup was restored on the server as a new "
                                       "database: %1")
                            .arg(copy)
                     << why
                     << QStringLiteral("To work with the restored database, restore again once "
                                       "every other workstation has closed the program, or make "
                                       "the new database the data source and restart.");
        return result;
    };
    const DatabaseProbe now = probe(dataSource, c);
    if (now.state != DatabaseProbe::Open)
        return leftInPlace(QStringLiteral("The database in use could not be checked, so it was "
                                          "left in place.\n%1")
                               .arg(now.error));
    if (now.otherConnections > 0)
        return leftInPlace(QStringLiteral("The database in use was left in place: %1 other "
                                          "connection(s) use it (another workstation is "
                                          "connected).")
                               .arg(now.otherConnections));

    // Nobody else uses it: the verified backup is restored again, over the database itself.
    // The server refuses to drop a database that someone opened meanwhile, which leaves it as
    // it was; anything else that goes wrong leaves the verified copy as the way back.
    if (onLine)
        onLine(QStringLiteral("The restored copy is complete. Replacing the database in use "
                              "with the backup:"));
    try {
        FbService::restore(backupFile, dataSource, FbService::RestoreMode::ReplaceExisting, c,
                           onLine);
        checkRestored(dataSource, c);
    } catch (const DbError &e) {
        const DatabaseProbe after = probe(dataSource, c);
        if (after.state == DatabaseProbe::Open && after.otherConnections > 0)
            return leftInPlace(QStringLiteral("The database in use was left in place: another "
                                              "workstation connected while it was being "
                                              "replaced."));
        throw RestoreFailed(QStringLiteral("The database could not be replaced by the backup.\n"
                                           "%1\nThe restored copy is kept on the server: %2")
                                .arg(e.message(), copy),
                            true);
    }
    // The replacement opens and is online: the dated copy has done its work.
    result.restoredTo = dataSource;
    result.replacedDatabase = true;
    result.notes << QStringLiteral("The database was replaced by the restored backup.");
    if (!dropCreated(copy, c))
        result.notes << QStringLiteral("The restored copy %1 could not be removed; it may be "
                                       "deleted on the server.")
                            .arg(copy);
    return result;
}

} // namespace

RestoreResult restoreSafely(const QString &backupFile,
                            const QString &dataSource,
                            const ServiceCredentials &credentials,
                            const ServiceLineHandler &onLine)
{
    const DataSourceLocation loc = DataSourceLocation::parse(dataSource);
    if (loc.isRemote())
        return restoreOnServer(backupFile, loc, credentials, onLine);

    // The file to protect. A path to an existing file is used as it stands, so the database is
    // not even opened (and its header not written) unless the restore succeeds; anything else
    // (an alias) is resolved by the engine.
    QString file = dataSource;
    if (!QFileInfo(dataSource).isFile()) {
        const DatabaseProbe resolved = probe(dataSource, credentials);
        if (!resolved.fileName.isEmpty())
            file = resolved.fileName;
    }
    file = QFileInfo(file).absoluteFilePath();
    RestoreResult result;
    result.restoredTo = dataSource;
    if (!QFileInfo::exists(file)) {
        restoreNew(backupFile, file, credentials, onLine);
        result.replacedDatabase = true;
        result.notes << QStringLiteral("The database was created from the backup.");
        return result;
    }

    const QString fresh = besideName(file, QStringLiteral("restoring"));
    restoreNew(backupFile, fresh, credentials, onLine);

    // Only now look at the database itself: nobody else may be using it when it is replaced.
    try {
        refuseIfInUse(probe(dataSource, credentials), file);
    } catch (...) {
        QFile::remove(fresh);
        throw;
    }

    QFile::setPermissions(fresh, QFile::permissions(file));
    const QString previous = besideName(file, QStringLiteral("before-restore"));
    QFile original(file);
    if (!original.rename(previous)) {
        const QString why = original.errorString();
        QFile::remove(fresh);
        throw DbError(
            QStringLiteral("The database file %1 could not be renamed: %2").arg(file, why));
    }
    QFile restored(fresh);
    if (!restored.rename(file)) {
        const QString why = restored.errorString();
        QFile::rename(previous, file);
        QFile::remove(fresh);
        throw DbError(
            QStringLiteral("The restored database could not take the name %1: %2").arg(file, why));
    }
    // The restored file must open under its new name before the old one is let go.
    try {
        Database check;
        check.attach(dataSource, credentials.user, credentials.password);
        check.detach();
    } catch (const DbError &e) {
        QFile::remove(file);
        QFile::rename(previous, file);
        throw DbError(QStringLiteral("The restored database could not be opened; the previous "
                                     "database was put back.\n%1")
                          .arg(e.message()));
    }
    QFile::remove(previous);
    result.replacedDatabase = true;
    result.notes << QStringLiteral("The database file was replaced by the restored database.");
    return result;
}

} // namespace kx
