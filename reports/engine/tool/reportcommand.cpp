/*
 * Parses the kxreport command line and runs it: either a stored report from a provider callback,
 * or a layout file printed over JSON and SQL data sets. parse fills ReportCommandLine and checks
 * option combinations; runReportCommand builds the data sources, links masters and calls
 * exportReport, which loads, prepares and exports through ReportPlayer. The database and data
 * sources are owned by locals of runReportCommand and live until the export returns. ReportError
 * and DbError become a message and exit code 1.
 */
#include "reports/engine/tool/reportcommand.h"

#include "data/fbclient.h"
#include "reports/engine/exporters.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/tool/jsondata.h"
#include "reports/engine/tool/sqldatasource.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>
#include <vector>

namespace kx {

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An open failure becomes a ReportError naming the file and the reason.
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("The file %1 cannot be read: %2").arg(path, f.errorString()));
    return f.readAll();
}

// "Name=rest" -> (Name, rest); false when there is no "=".
bool splitNamed(const QString &text, QString *name, QString *rest)
{
    // eq <= 0 also rejects a leading "=", so the name is never empty; only the name is trimmed:
    // "Orders = SELECT 1" gives "Orders" and " SELECT 1".
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *name = text.left(eq).trimmed();
    *rest = text.mid(eq + 1);
    return true;
}

} // namespace

QString ReportCommandLine::usage()
{
    return QStringLiteral(
        "Usage: kxreport --layout FILE [--data FILE.json] [--database PATH [--user NAME]\n"
        "                [--password TEXT]] [--sql \"Name=SELECT ...\"]... [--fields "
        "\"Name=F=Alias;...\"]...\n"
        "                [--master \"Detail=Master\"]... [--format pdf|xls|html|rtf|jpeg] --out "
        "FILE\n"
        "       kxreport --database PATH --slot N [--key K] [--folder F] [--user NAME]\n"
        "                [--password TEXT] [--format pdf|xls|html|rtf|jpeg] --out FILE\n"
        "       kxreport --version\n");
}

// One pass over the arguments: value() consumes the next argument and number() also requires an
// integer. Afterwards required options and combinations are checked and the format is chosen.
bool ReportCommandLine::parse(const QStringList &arguments, QString *error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        auto value = [&](QString *target) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            *target = arguments.at(++i);
            return true;
        };
        auto number = [&](int *target) {
            QString text;
            if (!value(&text))
                return false;
            bool ok = false;
            *target = text.toInt(&ok);
            if (!ok)
                *error = QStringLiteral("%1 needs a number, not \"%2\".").arg(a, text);
            return ok;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--layout"))
            ok = value(&layoutFile);
        else if (a == QLatin1String("--data"))
            ok = value(&dataFile);
        else if (a == QLatin1String("--database"))
            ok = value(&database);
        else if (a == QLatin1String("--user"))
            ok = value(&user);
        else if (a == QLatin1String("--password"))
            ok = value(&password);
        else if (a == QLatin1String("--sql") && (ok = value(&v)))
            sql.append(v);
        else if (a == QLatin1String("--fields") && (ok = value(&v)))
            fields.append(v);
        else if (a == QLatin1String("--master") && (ok = value(&v)))
            masters.append(v);
        else if (a == QLatin1String("--export-report"))
            ok = number(&slot);
        else if (a == QLatin1String("--slot") && (ok = number(&slot)))
            slotInDatabase = true;
        else if (a == QLatin1String("--key") && (ok = number(&key)))
            hasKey = true;
        else if (a == QLatin1String("--folder"))
            ok = number(&folder);
        else if (a == QLatin1String("--format"))
            ok = value(&format);
        else if (a == QLatin1String("--out"))
            ok = value(&outFile);
        else if (a == QLatin1String("--sql") || a == QLatin1String("--fields")
                 || a == QLatin1String("--master") || a == QLatin1String("--slot")
                 || a == QLatin1String("--key"))
            ok = false;
        else {
            *error = QStringLiteral("Unknown option %1.").arg(a);
            return false;
        }
        if (!ok)
            return false;
    }
    if (outFile.isEmpty()) {
        *error = QStringLiteral("--out is missing.");
        return false;
    }
    // Without a layout, only a slot from --export-report or --slot gives something to print.
    if (layoutFile.isEmpty() && slot < 0) {
        *error = QStringLiteral("--layout or --export-report is missing.");
        return false;
    }
    if (slotInDatabase && database.isEmpty()) {
        *error = QStringLiteral("--slot needs --database.");
        return false;
    }
    if (!sql.isEmpty() && database.isEmpty()) {
        *error = QStringLiteral("--sql needs --database.");
        return false;
    }
    if (format.isEmpty())
        format = QFileInfo(outFile).suffix().toLower();
    if (!ReportExporters::find(format)) {
        *error = QStringLiteral("Unknown format \"%1\".").arg(format);
        return false;
    }
    return true;
}

QStringList exportReport(const QByteArray &layout,
                         const QList<ReportDataSource *> &sources,
                         const QString &format,
                         const QString &outFile)
{
    // Order matters: load the layout, add the sources, prepare, then export.
    ReportPlayer player;
    player.loadFromBytes(layout);
    for (ReportDataSource *s : sources)
        player.addDataSource(s);
    player.prepare();
    return player.exportTo(format, outFile);
}

int runReportCommand(const ReportCommandLine &cmd,
                     QTextStream &err,
                     const StoredReportProvider &provider)
{
    try {
        QStringList written;
        // Any slot goes to the provider; slotInDatabase, hasKey and folder are not read in this
        // function.
        if (cmd.slot >= 0) {
            if (!provider)
                throw ReportError(QStringLiteral("Stored reports are printed by the program itself "
                                                 "(fabrionkx --export-report)."));
            const StoredReport report = provider(cmd.slot, cmd.key);
            if (report.layout.isEmpty())
                throw ReportError(QStringLiteral("Report Content is empty. Printing aborted."));
            written = exportReport(report.layout, report.sources, cmd.format, cmd.outFile);
        } else {
            // These locals own the data sources and database and outlive exportReport below.
            std::vector<std::unique_ptr<MemoryDataSource>> memory;
            if (!cmd.dataFile.isEmpty())
                memory = loadJsonDataSets(readFile(cmd.dataFile));
            std::unique_ptr<Database> db;
            std::vector<std::unique_ptr<SqlDataSource>> sqlSources;
            if (!cmd.database.isEmpty()) {
                // parse refuses --sql without --database, so db is set whenever a --sql definition
                // is used below.
                db = std::make_unique<Database>();
                db->attach(cmd.database, cmd.user, cmd.password);
            }
            for (const QString &def : cmd.sql) {
                QString name, sql;
                if (!splitNamed(def, &name, &sql))
                    throw ReportError(QStringLiteral("--sql needs \"Name=SELECT ...\"."));
                QString mapping;
                // The last matching --fields entry wins, and ";" becomes a line break:
                // "Orders=ID=Number;NAME=Customer" gives "ID=Number\nNAME=Customer".
                for (const QString &f : cmd.fields) {
                    QString n, m;
                    if (splitNamed(f, &n, &m) && n == name)
                        mapping = m.split(QLatin1Char(';')).join(QLatin1Char('\n'));
                }
                sqlSources.push_back(std::make_unique<SqlDataSource>(*db, name, sql, mapping));
            }
            // JSON sets first, then SQL sets, each in their own order.
            QList<ReportDataSource *> sources;
            for (const auto &s : memory)
                sources.append(s.get());
            for (const auto &s : sqlSources)
                sources.append(s.get());
            // Only a --sql data set can be a detail here; any data set can be its master. With
            // duplicate names the last match wins.
            for (const QString &def : cmd.masters) {
                QString detail, master;
                if (!splitNamed(def, &detail, &master))
                    throw ReportError(QStringLiteral("--master needs \"Detail=Master\"."));
                SqlDataSource *d = nullptr;
                ReportDataSource *m = nullptr;
                for (const auto &s : sqlSources) {
                    if (s->userName() == detail)
                        d = s.get();
                }
                for (ReportDataSource *s : sources) {
                    // Trimmed here because splitNamed trims only the part before "=".
                    if (s->userName() == master.trimmed())
                        m = s;
                }
                if (!d || !m)
                    throw ReportError(QStringLiteral("--master %1: both must be data sets, the "
                                                     "detail one of --sql.")
                                          .arg(def));
                d->setMaster(m);
            }
            written = exportReport(readFile(cmd.layoutFile), sources, cmd.format, cmd.outFile);
        }
        for (const QString &f : written)
            err << "written: " << f << '\n';
        err.flush();
        return 0;
    } catch (const ReportError &e) {
        err << e.message() << '\n';
    } catch (const DbError &e) {
        err << e.message() << '\n';
    }
    err.flush();
    return 1;
}

} // namespace kx
