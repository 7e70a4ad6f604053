/*
 * Prints stored reports outside the preview. exportStoredReport and storedReportProvider both fill
 * a ReportPrintJob and let prepareStoredReport set up a ReportPlayer. throwUnlessReady turns any
 * status other than Ready into a ReportError. runStoredReportCommand connects a Tdm of its own,
 * loads the report data sources, exports, and frees them again. For that time StreamPrompter sends
 * the data layer's messages to the error stream.
 */
#include "reports/engine/tool/storedreport.h"

#include "data/fbclient.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/reportdatasources.h"

#include <QTextStream>

namespace kx {

namespace {

// Throws the reason a prepared stored report cannot be printed.
void throwUnlessReady(PrintStatus status, qint64 slot)
{
    // Every status but Ready throws; Ready returns so the caller goes on to lay out.
    switch (status) {
    case PrintStatus::NoTitle:
        throw ReportError(QStringLiteral("There is no report title %1.").arg(slot));
    case PrintStatus::EmptyContent:
        throw ReportError(emptyContentMessage());
    case PrintStatus::OpenFailed:
        throw ReportError(openFailedMessage());
    case PrintStatus::Ready:
        break;
    }
}

// Messages of the data layer (connection, report data sources) written to a stream while a
// command runs; the silent prompter again afterwards.
class StreamPrompter : public Prompter
{
public:
    explicit StreamPrompter(QTextStream &out)
        : m_out(out)
    {
        // Installed for the object's lifetime and removed in the destructor, so the routing ends
        // with the enclosing scope.
        Prompter::install(this);
    }
    ~StreamPrompter() override { Prompter::install(nullptr); }

    void error(const QString &text) override { m_out << text << '\n'; }
    void information(const QString &text) override { m_out << text << '\n'; }
    // Questions are answered no and file prompts return an empty path, so a command never waits
    // for input.
    bool question(const QString &) override { return false; }
    QString openFile(const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QString saveFile(const QString &, const QString &, const QString &) override
    {
        return QString();
    }

private:
    QTextStream &m_out;
};

} // namespace

QStringList exportStoredReport(Tdm &dm,
                               qint64 slot,
                               std::optional<qint64> key,
                               int folder,
                               const QString &format,
                               const QString &outFile)
{
    ReportPrintJob job;
    job.slot = slot;
    // Without a key the folder's list is printed with key 0; e.g. key 42 gives list false and key
    // 42.
    job.list = !key;
    job.folder = folder;
    job.key = key.value_or(0);
    ReportPlayer player;
    throwUnlessReady(prepareStoredReport(dm, player, job), slot);
    player.prepare();
    return player.exportTo(format, outFile);
}

StoredReportProvider storedReportProvider(Tdm &dm, int folder)
{
    // dm is captured by reference and must outlive the provider; each call builds a fresh player
    // for one document.
    return [&dm, folder](int slot, int key) {
        ReportPrintJob job;
        job.slot = slot;
        job.folder = folder;
        job.key = key;
        ReportPlayer player;
        throwUnlessReady(prepareStoredReport(dm, player, job), slot);
        // Only the saved layout and the data source list leave; the player itself ends with the
        // call.
        return StoredReport {player.saveToBytes(), player.dataSources()};
    };
}

int runStoredReportCommand(const ReportCommandLine &cmd, QTextStream &err)
{
    // Anything but a slot with a database path takes the plain report command.
    if (!cmd.slotInDatabase || cmd.database.isEmpty())
        return runReportCommand(cmd, err);
    // Declared before dm, so it is destroyed after it and messages during disconnect still reach
    // err.
    StreamPrompter messages(err);
    Tdm dm;
    int code = 1;
    // If connecting or loading fails, the exit code stays 1 and the data sources are still freed
    // below.
    if (dm.ConnectDatabase(cmd.database, cmd.user, cmd.password) && LoadReportDataSources(dm)) {
        try {
            const QStringList written = exportStoredReport(
                dm, cmd.slot, cmd.hasKey ? std::optional<qint64>(cmd.key) : std::nullopt,
                cmd.folder, cmd.format, cmd.outFile);
            for (const QString &f : written)
                err << "written: " << f << '\n';
            code = 0;
        } catch (const ReportError &e) {
            err << e.message() << '\n';
        } catch (const DbError &e) {
            err << e.message() << '\n';
        }
    }
    FreeReportDataSources(dm);
    err.flush();
    return code;
}

} // namespace kx
