/*
 * Starts a private Firebird server for the tests and hands out connection strings to databases in
 * its folder. start() builds a temporary folder with root, lock and data subfolders, links the
 * installed client files into root, writes a firebird.conf of its own with a free loopback port
 * and a separate security database, creates that database with SYSDBA through isql, then launches
 * the server and polls the port until it accepts connections. missingReason() reports whether the
 * server program and isql-fb are installed. stop(), also called by the destructor, ends the server
 * process.
 */
#include "tests/reliability/testserver.h"

#include <firebird/Interface.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kx::test {

namespace {

// Fixed path; missingReason() checks that it is executable before any server is started.
const char *const kServerProgram = "/usr/sbin/firebird";

// Empty when isql-fb is not on PATH; missingReason() turns that into a skip reason.
QString isqlProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

// The folder the client library takes its messages, plug-ins and character sets from.
QString clientRoot()
{
    // start() links every entry of this folder, except its configuration files, into the server's
    // own root.
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    return QString::fromLocal8Bit(master->getConfigManager()->getRootDirectory());
}

// Port and address go into network byte order; port 0 asks the kernel to pick a port when binding.
sockaddr_in loopback(int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port on 127.0.0.1 that nothing listens on right now.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    // Binding to port 0 makes the kernel choose a free port, and getsockname reads which one. The
    // socket is closed before returning, so the port is unbound again. Any failure returns 0.
    sockaddr_in a = loopback(0);
    int port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// A successful TCP connect means the server is listening; start() calls this repeatedly until it
// is.
bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Builds an SQL string literal by doubling single quotes, e.g. it's becomes 'it''s'; used for the
// security path and the password.
QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

TestServer::TestServer() = default;

TestServer::~TestServer()
{
    stop();
}

QString TestServer::missingReason()
{
    if (!QFileInfo(QString::fromLatin1(kServerProgram)).isExecutable())
        return QStringLiteral("the Firebird server program %1 is not installed "
                              "(package firebird3.0-server, installed by scripts/bootstrap.sh)")
            .arg(QString::fromLatin1(kServerProgram));
    if (isqlProgram().isEmpty())
        return QStringLiteral("isql-fb is not installed (package firebird3.0-utils)");
    return QString();
}

QString TestServer::dataSource(const QString &path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

QString TestServer::dataFolder() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("data"));
}

QProcessEnvironment TestServer::childEnvironment(const QString &lockFolder)
{
    // FIREBIRD is removed so the child takes the installed client root rather than one inherited
    // from the environment; FIREBIRD_LOCK sends its lock files to the given folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
    return env;
}

// Runs isql against the server's own root and lock folders. Success needs a normal exit with code
// 0 and no output at all; output is handed back either way for the error message.
bool TestServer::runIsql(const QString &script, QString *output)
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), QDir(m_dir.path()).filePath(QStringLiteral("root")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"),
               QDir(m_dir.path()).filePath(QStringLiteral("lock")));
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(isqlProgram(),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!isql.waitForStarted(10000))
        return false;
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(60000);
    *output = QString::fromLocal8Bit(isql.readAll());
    return finished && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0
        && output->trimmed().isEmpty();
}

bool TestServer::start(const QString &password)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir dir(m_dir.path());
    for (const char *sub : {"root", "lock", "data"})
        dir.mkpath(QString::fromLatin1(sub));
    const QDir root(dir.filePath(QStringLiteral("root")));

    // The server's root: the installed messages, plug-ins and character sets, with a
    // configuration of its own.
    const QDir installed(clientRoot());
    for (const QString &entry : installed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // The installed configuration files are skipped so that the ones written below take
        // effect.
        if (entry == QLatin1String("firebird.conf") || entry == QLatin1String("databases.conf")
            || entry == QLatin1String("fbtrace.conf"))
            continue;
        QFile::link(installed.filePath(entry), root.filePath(entry));
    }
    // The port is picked before the configuration is written because RemoteServicePort must name
    // it.
    m_port = freePort();
    const QString security = dir.filePath(QStringLiteral("security3.fdb"));
    {
        QFile conf(root.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Text)) {
            m_error = conf.errorString();
            return false;
        }
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\n"
                                  "ServerMode = Super\n"
                                  "UdfAccess = None\n")
                       .arg(m_port)
                       .arg(security)
                       .toLocal8Bit());
        // Opening for writing creates an empty databases.conf, so no alias from the installed one
        // applies.
        QFile databases(root.filePath(QStringLiteral("databases.conf")));
        databases.open(QIODevice::WriteOnly);
    }

    // The security database with SYSDBA and its password.
    QString output;
    // Runs before the server starts, so isql makes the security database directly in the file.
    if (!runIsql(QStringLiteral("CREATE DATABASE %1;\n"
                                "CREATE USER SYSDBA PASSWORD %2;\n"
                                "COMMIT;\n")
                     .arg(quoted(security), quoted(password)),
                 &output)) {
        m_error = QStringLiteral("the security database could not be made: ") + output;
        return false;
    }

    m_server = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));
    m_server->setProcessEnvironment(env);
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->start(QString::fromLatin1(kServerProgram), {});
    if (!m_server->waitForStarted(10000)) {
        m_error = QStringLiteral("the server program did not start: ") + m_server->errorString();
        m_server.reset();
        return false;
    }
    // Polls every 50 ms for up to 20 seconds and gives up early if the server process has exited.
    const QDeadlineTimer deadline(20000);
    while (!accepts(m_port)) {
        if (deadline.hasExpired() || m_server->state() != QProcess::Running) {
            m_error = QStringLiteral("the server does not answer on port %1: %2")
                          .arg(m_port)
                          .arg(QString::fromLocal8Bit(m_server->readAll()));
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void TestServer::stop()
{
    if (!m_server)
        return;
    // Asks the process to end, waits 15 seconds, then kills it if it is still running.
    if (m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(15000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    // Resetting makes a later stop(), such as the destructor's, return at once.
    m_server.reset();
}

} // namespace kx::test
