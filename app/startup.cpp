/*
 * Reads and writes the workstation settings file, and supplies the start-up steps and home-page
 * texts that need no window. Each settings function opens Fabrionbliv.ini in ApplicationFolder
 * afresh, so ApplicationFolder must be set before any of them runs. resolveDataSource settles the
 * data source path and stores it in the session with the configured server log-in, and connect
 * then opens that path through dm(). The other Startup methods build the strings for the data
 * source box, the web-address box and the information bars, the last partly from /proc files and
 * the account database.
 */
#include "app/startup.h"

#include "data/appglobals.h"
#include "data/inifile.h"
#include "data/tdm.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace kx {

namespace settings {

QString filePath()
{
    // Plain concatenation, so it relies on applicationFolder() ending in '/'.
    return applicationFolder() + QStringLiteral("Fabrionbliv.ini");
}

QString readDataSource()
{
    return IniFile(filePath())
        .readString(QString::fromLatin1(dataSourceSection()), QStringLiteral("cbDS_Text"));
}

bool writeDataSource(const QString &text)
{
    return IniFile(filePath())
        .writeString(QString::fromLatin1(dataSourceSection()), QStringLiteral("cbDS_Text"), text);
}

bool readAutoLayout()
{
    // A missing key reads as 0, so auto layout is off by default; any non-zero value means on.
    return IniFile(filePath())
               .readInteger(QString::fromLatin1(layoutSection()),
                            QStringLiteral("cbAutoLyt_Checked"), 0)
        != 0;
}

bool writeAutoLayout(bool on)
{
    // Stores exactly 1 or 0, which readAutoLayout's non-zero test reads back unchanged.
    return IniFile(filePath())
        .writeInteger(QString::fromLatin1(layoutSection()), QStringLiteral("cbAutoLyt_Checked"),
                      on ? 1 : 0);
}

ServerLogin readServerLogin()
{
    const IniFile ini(filePath());
    const QString section = QString::fromLatin1(dataSourceSection());
    // The user is trimmed, so an entry of blanks counts as no user. The password is kept exactly
    // as written.
    return {ini.readString(section, QStringLiteral("ServerUser")).trimmed(),
            ini.readString(section, QStringLiteral("ServerPassword"))};
}

} // namespace settings

QString Startup::resolveDataSource()
{
    QString path = settings::readDataSource();
    // An empty setting is replaced by the default path and written back at once, so later reads
    // and the data source box see it.
    if (path.isEmpty()) {
        path = applicationFolder() + QStringLiteral("kx.fdb");
        settings::writeDataSource(path);
    }
    // The session path is set first, then the configured log-in that serverLogin(path) consults in
    // connect.
    session().dataSourcePath = path;
    setConfiguredServerLogin(settings::readServerLogin());
    return path;
}

bool Startup::connect(const QString &path)
{
    const ServerLogin login = serverLogin(path);
    return dm()->ConnectDatabase(path, login.user, login.password);
}

QStringList Startup::dataSourceChoices()
{
    QDir dir(applicationFolder());
    QStringList out;
    // Files only, sorted by name. The extension test ignores case, so "A.FDB" and "b.fdb" both
    // qualify, returned without their folder.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &f : files)
        if (f.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive))
            out << f;
    return out;
}

QString Startup::savedMessage()
{
    return QStringLiteral(
        "Changes saved. Close and restart Fabrion Kx for new data source to take effect.");
}

QString Startup::saveDataSource(const QString &text)
{
    settings::writeDataSource(text);
    return savedMessage();
}

QString Startup::webAddress(const QString &typed)
{
    if (typed.contains(QLatin1String("http://")))
        return typed;
    return QStringLiteral("http://") + typed;
}

QString Startup::defaultWebAddress()
{
    return QStringLiteral("http://www.fabrionkx.com");
}

QStringList Startup::presetWebAddresses()
{
    return {QStringLiteral("http://www.fabrionkx.com"), QStringLiteral("http://www.google.com"),
            QStringLiteral("http://www.wikipedia.org"), QStringLiteral("http://www.yahoo.com")};
}

static QString firstLine(const QString &s)
{
    // Cuts at the first CR or LF so each bar line stays one line; text with neither comes back
    // whole.
    const int cut = int(s.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
    return cut < 0 ? s : s.left(cut);
}

QStringList Startup::versionLines()
{
    // The program's version information, compiled in from the build's project version.
    const QString product = QStringLiteral("Fabrion Kx");
    const QString version = QStringLiteral(KX_VERSION_STRING);
    const QString copyright = QStringLiteral("Copyright (C) 2026 Fabrion Kx developers");
    // Each line reads "label: value".
    return {QStringLiteral("%1: %2").arg(QStringLiteral("Title"), firstLine(product)),
            QStringLiteral("%1: %2").arg(QStringLiteral("Version"), firstLine(version)),
            QStringLiteral("%1: %2").arg(QStringLiteral("Copyright"), firstLine(copyright))};
}

static QString procValue(const QString &file, const QString &key)
{
    QFile f(file);
    // An unreadable file gives an empty value, just as a missing key does.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // colon > 0 skips lines without a colon or starting with one. Comparing the trimmed key
        // matches tab-padded entries such as "model name\t: X". The first matching line wins.
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

QString Startup::accountName(uint uid)
{
    // The system's account database (passwd, or a directory service behind it).
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it knows no limit; 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    // An error return, no entry, or a null name all give an empty string.
    if (getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_name)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

QString Startup::ramLine(const QString &label, quint64 bytes)
{
    // Integer division truncates: 1,610,612,735 bytes gives 1535 MB.
    return QStringLiteral("%1: %2 MB").arg(label).arg(bytes / 1024 / 1024);
}

QStringList Startup::systemInfoLines()
{
    // USER first, then LOGNAME, then the account database.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = accountName(getuid()); // a service or a container sets neither
    int major = 0, minor = 0, build = 0;
    // "6.8.0-45-generic" splits into 6, 8, 0 and more. A non-numeric piece converts to 0, and
    // missing pieces stay 0.
    const QStringList parts
        = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
    if (parts.size() > 0)
        major = parts[0].toInt();
    if (parts.size() > 1)
        minor = parts[1].toInt();
    if (parts.size() > 2)
        build = parts[2].toInt();
    const QString cpu = procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    const QString vendor = procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("vendor_id"));
    // A meminfo value reads like "16314152 kB". Its first word is the kilobyte count, and a
    // missing key gives 0.
    const auto kb = [](const QString &v) {
        return v.split(QLatin1Char(' ')).value(0).toULongLong();
    };
    const quint64 total
        = kb(procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"))) * 1024;
    const quint64 avail
        = kb(procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemAvailable"))) * 1024;
    // Fixed order: Computer, OS, Registered to, CPU, Total RAM, Available RAM. Registered to is
    // empty when ORGANIZATION is unset.
    return {
        QStringLiteral("%1: %2(%3)")
            .arg(QStringLiteral("Computer"), QSysInfo::machineHostName(), user),
        QStringLiteral("%1: %2(%3.%4.%5)")
            .arg(QStringLiteral("OS"), QSysInfo::prettyProductName())
            .arg(major)
            .arg(minor)
            .arg(build),
        QStringLiteral("%1: %2").arg(QStringLiteral("Registered to"),
                                     qEnvironmentVariable("ORGANIZATION")),
        QStringLiteral("%1: %2(%3)").arg(QStringLiteral("CPU"), cpu.trimmed(), vendor),
        ramLine(QStringLiteral("Total RAM"), total),
        ramLine(QStringLiteral("Available RAM"), avail),
    };
}

} // namespace kx
