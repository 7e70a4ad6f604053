#pragma once

// A Firebird server of the test's own: the server program of the Firebird server package
// started on 127.0.0.1 with a free port, a configuration, a lock folder and a security database
// of its own under a temporary folder, so that it shares nothing with a server the machine may
// run. Stopped (and its folder removed) with the object.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kx::test {

class TestServer
{
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Why no server can be started here (empty when the server program is installed).
    static QString missingReason();

    // Starts the server with SYSDBA's password set to `password`. False with error() set when
    // it does not come up.
    bool start(const QString &password);
    void stop();
    QString error() const { return m_error; }

    int port() const { return m_port; }
    // A data source of this server: "127.0.0.1/PORT:" + path.
    QString dataSource(const QString &path) const;
    // A folder on the server's machine for databases and backups.
    QString dataFolder() const;
    // An environment for a child program that uses the database engine: its own lock folder.
    static QProcessEnvironment childEnvironment(const QString &lockFolder);

private:
    bool runIsql(const QString &script, QString *output);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    int m_port = 0;
    QString m_error;
};

} // namespace kx::test
