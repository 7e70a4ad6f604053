#pragma once

#include "data/fbclient.h"

#include <QString>
#include <QTemporaryDir>

namespace kx::test {

// A fresh database file in its own temporary folder, removed with the object.
// createEmpty() makes a database without tables (for tests of the client layer);
// createWithSchema() builds the delivered database from data/schema/.
class TempDatabase
{
public:
    TempDatabase();
    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    void createEmpty(const QString &fileName = QStringLiteral("test.fdb"));
    void createWithSchema(const QString &fileName = QStringLiteral("test.fdb"));

    static QString user() { return serverLogin().user; }
    static QString password() { return serverLogin().password; }
    // The project's source folder (from KX_SOURCE_DIR, set by CTest).
    static QString sourceDir();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Every row of a query, read in a read-only transaction of its own on an attached database.
QList<QVariantList> readRows(Database &db, const QString &sql);

} // namespace kx::test
