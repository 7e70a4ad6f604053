/*
 * Finds the base and patch scripts in the schema folder, runs them against a Firebird database and
 * records each applied version in KXSCHEMA. createDatabase first checks that the file is absent
 * and collects the scripts before creating anything. It then turns forced writes off while the
 * base scripts, delivered user, base version row and patches go in, optionally turns them back on,
 * and removes the file on any failure. upgrade reads the recorded version and applies only the
 * higher-numbered patches. Both paths go through applyPatch, which chooses runScript or
 * deliverLayouts and records the version only after the patch succeeds.
 */
#include "data/schemainstaller.h"

#include "data/cipher.h"
#include "data/sqlscript.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace kx {

namespace {

const QRegularExpression &scriptName()
{
    // A base script name is digits, an underscore and a name ending in .sql, in any case;
    // "010_tables.sql" matches, while "tables.sql" does not and is left out without an error.
    static const QRegularExpression re(QStringLiteral("^(\\d+)_[^/]*\\.sql$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &patchName()
{
    // The same shape as a base script, but also allowing .layouts; capture 1 is the version the
    // patch makes.
    static const QRegularExpression re(QStringLiteral("^(\\d+)_[^/]*\\.(sql|layouts)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isLayoutList(const QString &file)
{
    return file.endsWith(QLatin1String(".layouts"), Qt::CaseInsensitive);
}

// These errors are std::runtime_error, not DbError, so callers can tell a problem with the script
// files from a database error.
std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// Switches the forced (synchronous) writes of a database file on or off: an attachment by its
// owner with isc_dpb_force_write changes the setting kept in the database header. Building a
// schema writes thousands of pages; with forced writes each one waits for the disk.
void setForcedWrites(const QString &path, const QString &user, const QString &password, bool on)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    // ThrowStatusWrapper turns every failed call into FbException, and the single catch below
    // handles it.
    ThrowStatusWrapper st(master->getStatus());
    IXpbBuilder *dpb = nullptr;
    IProvider *prov = nullptr;
    try {
        dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
        prov = master->getDispatcher();
        // The attachment exists only for the side effect of its parameter block and is detached
        // right away.
        IAttachment *att = prov->attachDatabase(&st, path.toLocal8Bit().constData(),
                                                dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
    } catch (const FbException &e) {
        // formatStatus fills a fixed 1024-byte buffer, so a longer message is cut short.
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        // prov and dpb are still null when the failure came before they were obtained, so only the
        // objects actually obtained are released.
        if (prov)
            prov->release();
        if (dpb)
            dpb->dispose();
        st.dispose();
        throw DbError(QString::fromUtf8(text));
    }
    prov->release();
    dpb->dispose();
    st.dispose();
}

} // namespace

SchemaInstaller::SchemaInstaller(const QString &schemaDir)
    : m_dir(schemaDir)
{ }

QString SchemaInstaller::defaultSchemaDir()
{
    return QStringLiteral(":/kx/schema");
}

QStringList SchemaInstaller::baseScripts() const
{
    QStringList out;
    const QDir dir(m_dir);
    // QDir::Name sorts by plain text, so run order follows the names; "10_x.sql" runs before
    // "9_y.sql", so numbers need equal digit counts to run in numeric order.
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (scriptName().match(name).hasMatch())
            out << dir.filePath(name);
    }
    return out;
}

QMap<int, QString> SchemaInstaller::patchScripts() const
{
    QMap<int, QString> out;
    // Without a patches folder the map is empty, and both new and upgraded databases stay at the
    // base version.
    const QDir dir(QDir(m_dir).filePath(QStringLiteral("patches")));
    if (!dir.exists())
        return out;
    const QStringList names = dir.entryList({QStringLiteral("*.sql"), QStringLiteral("*.layouts")},
                                            QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = patchName().match(name);
        // A name that does not match gets version 0, so the check below rejects it instead of
        // skipping it. For example, "readme.sql" becomes 0 and throws, and "1_x.sql" also throws
        // because 1 is not above kBaseVersion.
        const int version = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (version <= kBaseVersion)
            throw failure(QStringLiteral("Patch %1: a patch is named NNN_name.sql or "
                                         "NNN_name.layouts with NNN, the version it makes, "
                                         "above %2.")
                              .arg(name)
                              .arg(kBaseVersion));
        // Versions compare as numbers after toInt, so "002_a.sql" and "2_b.layouts" both make
        // version 2 and are rejected together.
        if (out.contains(version))
            throw failure(QStringLiteral("Patches %1 and %2 both make version %3.")
                              .arg(QFileInfo(out.value(version)).fileName(), name)
                              .arg(version));
        out.insert(version, dir.filePath(name));
    }
    return out;
}

int SchemaInstaller::latestVersion() const
{
    const QMap<int, QString> patches = patchScripts();
    // QMap keeps its keys sorted, so lastKey is the highest patch version.
    return patches.isEmpty() ? kBaseVersion : patches.lastKey();
}

void SchemaInstaller::say(const QString &text) const
{
    if (progress)
        progress(text);
}

QString SchemaInstaller::readScript(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

void SchemaInstaller::runScript(Database &db, const QString &script, const QString &scriptName)
{
    // Matches a statement whose whole text is COMMIT or COMMIT WORK, in any case.
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QList<ScriptStatement> statements = splitSqlScript(script);
    for (const ScriptStatement &s : statements) {
        if (commit.match(s.text).hasMatch())
            continue; // every statement is committed anyway
        // Each statement gets its own committed transaction. When one fails, the statements before
        // it in the script stay committed.
        Transaction tr(db, Transaction::Mode::ReadWrite);
        try {
            db.executeImmediate(tr, s.text);
            tr.commit();
        } catch (const DbError &e) {
            throw DbError(
                QStringLiteral("%1, line %2:\n%3").arg(scriptName).arg(s.line).arg(e.message()),
                e.gdsCode(), e.sqlCode());
        }
    }
}

int SchemaInstaller::schemaVersion(Database &db)
{
    Transaction tr(db, Transaction::Mode::ReadOnly);
    tr.start();
    Statement q(db);
    q.prepare(tr,
              QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                             "WHERE RDB$RELATION_NAME = 'KXSCHEMA'"));
    q.open();
    // The system table is checked first, so a database without KXSCHEMA yields 0 instead of a
    // failing select.
    const bool hasTable = q.fetch() && q.value(0).toLongLong() > 0;
    q.close();
    if (!hasTable)
        return 0;
    Statement v(db);
    // COALESCE turns an empty KXSCHEMA into version 0.
    v.prepare(tr, QStringLiteral("SELECT COALESCE(MAX(VERSION), 0) FROM KXSCHEMA"));
    v.open();
    const int version = v.fetch() ? v.value(0).toInt() : 0;
    v.close();
    tr.commit();
    return version;
}

void SchemaInstaller::recordVersion(Database &db, int version, const QString &description)
{
    Transaction tr(db, Transaction::Mode::ReadWrite);
    tr.start();
    Statement ins(db);
    ins.prepare(tr, QStringLiteral("INSERT INTO KXSCHEMA (VERSION, DESCRIPTION) VALUES (?, ?)"));
    ins.setParam(0, version);
    ins.setParam(1, description);
    ins.execute();
    tr.commit();
}

// The delivered level 9 user. Its password is enciphered here, with the program's own cipher,
// so that the stored form is exactly what USERVALID will compare the log-in against.
void SchemaInstaller::addDeliveredUser(Database &db)
{
    Transaction tr(db, Transaction::Mode::ReadWrite);
    tr.start();
    Statement user(db);
    // The user row and its secret row both use KEYID 2 and are committed together in one
    // transaction.
    user.prepare(tr,
                 QStringLiteral("INSERT INTO USERMAIN (KEYID, USERID, USERNAME, USERLEVEL, "
                                "DEPARTMENT, KEYFOLDER) VALUES (2, ?, ?, 9, ?, 1)"));
    user.setParam(0, adminUserId());
    user.setParam(1, QStringLiteral("Administrator"));
    user.setParam(2, QStringLiteral("Administration"));
    user.execute();
    Statement secret(db);
    secret.prepare(tr,
                   QStringLiteral("INSERT INTO USERSECRET (USERKEYID, PASSCODE) "
                                  "VALUES (2, ?)"));
    secret.setParam(0, EncipherPassword(adminPassword()));
    secret.execute();
    tr.commit();
}

void SchemaInstaller::createDatabase(const QString &path,
                                     const QString &user,
                                     const QString &password)
{
    if (QFileInfo::exists(path))
        throw failure(
            QStringLiteral("%1 already exists; a database file is never overwritten.").arg(path));
    // Scripts are listed and patch names checked before the file is created, so a missing base
    // script or a bad patch name throws without leaving a file behind.
    const QStringList base = baseScripts();
    if (base.isEmpty())
        throw failure(QStringLiteral("No schema scripts in %1.").arg(m_dir));
    const QMap<int, QString> patches = patchScripts();

    Database db;
    db.create(path, user, password);
    try {
        // setForcedWrites makes its own attachment, so db is detached before it and attached again
        // after it.
        db.detach();
        setForcedWrites(path, user, password, false);
        db.attach(path, user, password);
        for (const QString &file : base) {
            say(QStringLiteral("Running %1").arg(QFileInfo(file).fileName()));
            runScript(db, readScript(file), QFileInfo(file).fileName());
        }
        // The user and the version-1 row come after the base scripts, which create their tables.
        // The patches follow in ascending key order, so the KXSCHEMA rows read 1, then each patch
        // version.
        addDeliveredUser(db);
        recordVersion(db, kBaseVersion, QStringLiteral("base schema"));
        for (auto it = patches.cbegin(); it != patches.cend(); ++it)
            applyPatch(db, it.key(), it.value());
        // On success db ends detached, and forced writes are switched back on only when
        // forcedWrites is set.
        db.detach();
        if (forcedWrites)
            setForcedWrites(path, user, password, true);
    } catch (...) {
        try {
            db.detach();
        } catch (...) { }
        QFile::remove(path);
        throw;
    }
}

void SchemaInstaller::applyPatch(Database &db, int version, const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    say(QStringLiteral("Applying %1 (version %2)").arg(name).arg(version));
    if (isLayoutList(file))
        deliverLayouts(db, file);
    else
        runScript(db, readScript(file), name);
    // The version is recorded only after the patch finished; a script failing part-way records
    // nothing, though its earlier statements stay committed.
    recordVersion(db, version, name);
}

void SchemaInstaller::deliverLayouts(Database &db, const QString &listFile) const
{
    const QString listName = QFileInfo(listFile).fileName();
    const QDir folder(QDir(m_dir).filePath(QStringLiteral("layouts")));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    struct Delivery
    {
        qint64 slot;
        QString file;
        QByteArray content;
    };
    QList<Delivery> deliveries;
    // Lines split on '\n'; a trailing '\r' is removed by trimmed below.
    const QStringList lines = readScript(listFile).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits on runs of blanks, so "203  invoice.fr3" gives two parts; a file name containing
        // a blank gives three and is rejected.
        const QStringList parts = line.split(blanks);
        bool ok = false;
        const qint64 slot = parts.first().toLongLong(&ok);
        if (parts.size() != 2 || !ok)
            throw failure(QStringLiteral("%1, line %2: a line names a report title and a layout "
                                         "file, as in \"203 invoice.fr3\".")
                              .arg(listName)
                              .arg(i + 1));
        QFile f(folder.filePath(parts.at(1)));
        if (!f.open(QIODevice::ReadOnly))
            throw failure(QStringLiteral("%1, line %2: cannot read the layout %3: %4")
                              .arg(listName)
                              .arg(i + 1)
                              .arg(parts.at(1), f.errorString()));
        const QByteArray content = f.readAll();
        if (content.isEmpty())
            throw failure(QStringLiteral("%1, line %2: the layout %3 is empty.")
                              .arg(listName)
                              .arg(i + 1)
                              .arg(parts.at(1)));
        // Every line is checked and every file read before the transaction starts, so one bad line
        // stores nothing.
        deliveries.append({slot, parts.at(1), content});
    }

    Transaction tr(db, Transaction::Mode::ReadWrite);
    tr.start();
    try {
        Statement st(db);
        st.prepare(tr,
                   QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = ? WHERE KEYID = ? AND "
                                  "(SYSTEMCONTENT IS NULL OR OCTET_LENGTH(SYSTEMCONTENT) = 0)"));
        for (const Delivery &d : std::as_const(deliveries)) {
            st.setParam(0, d.content);
            st.setParam(1, d.slot);
            st.execute();
            say(QStringLiteral("  report %1: %2").arg(d.slot).arg(d.file));
        }
        st.close();
        tr.commit();
    } catch (const DbError &e) {
        // Rolling back leaves no title of this list changed, and the rethrown message names the
        // list file.
        tr.rollback();
        throw DbError(QStringLiteral("%1:\n%2").arg(listName, e.message()), e.gdsCode(),
                      e.sqlCode());
    }
}

QList<int> SchemaInstaller::upgrade(Database &db)
{
    const int current = schemaVersion(db);
    // A database without KXSCHEMA reads as version 0 and is refused here.
    if (current < kBaseVersion)
        throw failure(QStringLiteral("%1 has no recorded schema version; it was not made by "
                                     "kxdb and cannot be upgraded.")
                          .arg(db.path()));
    const QMap<int, QString> patches = patchScripts();
    const int latest = patches.isEmpty() ? kBaseVersion : patches.lastKey();
    // For example, a database recorded at 5 with scripts whose highest patch is 4 is refused.
    if (current > latest)
        throw failure(QStringLiteral("%1 is at schema version %2, newer than these scripts "
                                     "(version %3).")
                          .arg(db.path())
                          .arg(current)
                          .arg(latest));
    QList<int> applied;
    for (auto it = patches.cbegin(); it != patches.cend(); ++it) {
        // For example, current 3 with patches 2 to 5 applies 4 and then 5 and returns [4, 5].
        if (it.key() <= current)
            continue;
        applyPatch(db, it.key(), it.value());
        applied << it.key();
    }
    return applied;
}

} // namespace kx
