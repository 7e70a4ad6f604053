#pragma once

#include "data/fbclient.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace kx {

// Builds and upgrades Fabrion Kx database files from the schema scripts.
//
// The schema folder holds the base scripts "NNN_name.sql" (run in name order; together they are
// schema version 1) and the folder "patches" with numbered patches, where NNN (2 or more) is the
// version the patch brings a database to: SQL scripts "NNN_name.sql", or layout lists
// "NNN_name.layouts" that deliver the system layouts of report titles from the folder "layouts"
// (deliverLayouts below). A new database runs the base
// scripts, gets the delivered user, is recorded as version 1, and then takes every patch in
// order, so a new database and an upgraded one end up alike. The table KXSCHEMA holds one row
// per version applied; the highest is the database's schema version.
//
// The scripts are compiled into the program (":/kx/schema"); a folder on disk can be named
// instead (tests, "kxdb --schema DIR").
class SchemaInstaller
{
public:
    explicit SchemaInstaller(const QString &schemaDir = defaultSchemaDir());

    static QString defaultSchemaDir();
    QString schemaDir() const { return m_dir; }

    static constexpr int kBaseVersion = 1;
    // The version a new database gets: the highest patch number, or the base version.
    int latestVersion() const;
    QStringList baseScripts() const; // file paths in run order
    QMap<int, QString> patchScripts() const; // version -> file path; throws on a bad name

    // A layout list names one report title and one layout file of the "layouts" folder per line
    // ("203  invoice.fr3"); blank lines and lines starting with "#" are skipped. Each file is
    // stored as the title's system layout (RPTHEADER.SYSTEMCONTENT) when the title has none yet,
    // so a layout someone stored there is kept and a title that was deleted stays deleted. All
    // lines are stored in one transaction. Throws std::runtime_error for a bad line or a missing
    // or empty file, DbError from the database.
    void deliverLayouts(Database &db, const QString &listFile) const;

    // The delivered level 9 user and its password as typed at log-in.
    static QString adminUserId() { return QStringLiteral("ADMIN"); }
    static QString adminPassword() { return QStringLiteral("KXADMIN"); }

    // Creates the database file at path (which must not exist) and brings it to the latest
    // version. On failure the half-made file is removed and DbError or std::runtime_error
    // propagates.
    void createDatabase(const QString &path, const QString &user, const QString &password);
    // Brings an attached database from its recorded version to the latest one; returns the
    // versions applied (none when it is up to date). Refuses a database without a recorded
    // version and one newer than these scripts.
    QList<int> upgrade(Database &db);

    // The recorded schema version; 0 when the database has no version table.
    static int schemaVersion(Database &db);

    // Runs the statements of one script, each in its own committed transaction (so that the
    // objects a statement creates are there for the next). "COMMIT" is accepted and does
    // nothing more. A failing statement throws DbError naming the script and its line.
    static void runScript(Database &db, const QString &script, const QString &scriptName);

    // Called with a line of text for each script and patch applied (kxdb prints them).
    std::function<void(const QString &)> progress;
    // Whether a new database keeps Firebird's forced (synchronous) writes, as a database with
    // real data should. The scripts themselves always run without them; scratch databases
    // (test templates) may leave them off.
    bool forcedWrites = true;

private:
    void applyPatch(Database &db, int version, const QString &file);
    void say(const QString &text) const;
    static QString readScript(const QString &file);
    static void addDeliveredUser(Database &db);
    static void recordVersion(Database &db, int version, const QString &description);

    QString m_dir;
};

} // namespace kx
