#include "tests/support/tempdatabase.h"

#include "data/fbclient.h"

#include <QDir>
#include <QFile>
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

} // namespace kx::test
