#include "tests/support/tempdatabase.h"

#include "data/fbclient.h"
#include "data/schemainstaller.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>
#include <stdexcept>

namespace kx::test {

TempDatabase::TempDatabase()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
}

QString TempDatabase::sourceDir()
{
    const QByteArray env = qgetenv("KX_SOURCE_DIR");
    return env.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(env);
}

void TempDatabase::createEmpty(const QString &fileName)
{
    m_path = QDir(m_dir.path()).filePath(fileName);
    Database db;
    db.create(m_path, user(), password());
    db.detach();
}

// Building the schema runs a few hundred statements, each committed; tests want a fresh
// database per fixture. So each test process builds one template database the first time it is
// asked for and hands out copies of that file (the template is detached, so the copy is a
// complete, consistent database). The template's folder goes when the process ends.
static QString schemaTemplate()
{
    static QMutex mutex;
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    QMutexLocker lock(&mutex);
    if (path.isEmpty()) {
        auto made = std::make_unique<QTemporaryDir>();
        if (!made->isValid())
            throw std::runtime_error("cannot make a temporary folder for the template database");
        const QString file = QDir(made->path()).filePath(QStringLiteral("template.fdb"));
        SchemaInstaller installer;
        installer.forcedWrites = false; // scratch databases: no waiting for the disk
        installer.createDatabase(file, TempDatabase::user(), TempDatabase::password());
        dir = std::move(made);
        path = file;
    }
    return path;
}

void TempDatabase::createWithSchema(const QString &fileName)
{
    m_path = QDir(m_dir.path()).filePath(fileName);
    QFile::remove(m_path);
    if (!QFile::copy(schemaTemplate(), m_path))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
}

QList<QVariantList> readRows(Database &db, const QString &sql)
{
    Transaction tr(db, Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(db);
    st.prepare(tr, sql);
    st.open();
    QList<QVariantList> out;
    while (st.fetch())
        out << st.row();
    st.close();
    tr.commit();
    return out;
}

} // namespace kx::test
