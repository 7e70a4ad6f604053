// Test entry: a Qt application object exists for the whole run (timers, fonts, pixmaps).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef KX_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

// A test program started by hand (not through ctest, which sets FIREBIRD_LOCK per test) keeps the
// embedded engine's lock files in a folder named after it, so a test that kills processes on
// purpose cannot stall the engine of every other program on the machine.
static void useOwnLockFolder(const char *argv0)
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString root = QDir::tempPath() + QStringLiteral("/kx-test-locks");
    QDir().mkpath(root); // the engine creates only the last level itself
    const QString name = QFileInfo(QFile::decodeName(argv0)).fileName();
    qputenv("FIREBIRD_LOCK", QFile::encodeName(root + QLatin1Char('/') + name));
}

int main(int argc, char **argv)
{
    useOwnLockFolder(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    TestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
