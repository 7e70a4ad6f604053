#include "reports/engine/tool/storedreport.h"

#include "data/dataset.h"
#include "data/fbclient.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/preparereport.h"
#include "reports/reportdataset.h"
#include "reports/reportdatasources.h"

#include <QTextStream>

namespace kx {

namespace {

QString openFailedMessage()
{
    return QStringLiteral(
        "Data source open failed, please check if filters set correctly. Printing aborted.");
}

QString emptyContentMessage()
{
    return QStringLiteral("Report Content is empty. Printing aborted.");
}

// The layout of a slot, refused with a message when there is none to print.
StoredLayout printableLayout(Tdm &dm, qint64 slot)
{
    StoredLayout layout = loadStoredLayout(dm, slot);
    if (layout.source == StoredLayout::None)
        throw ReportError(QStringLiteral("There is no report title %1.").arg(slot));
    if (layout.content.isEmpty())
        throw ReportError(emptyContentMessage());
    return layout;
}

QList<ReportDataSource *> engineSources(Tdm &dm)
{
    QList<ReportDataSource *> sources;
    for (ReportDataSet *s : layoutReportDataSets(dm))
        sources.append(s);
    return sources;
}

// Messages of the data layer (connection, report data sources) written to a stream while a
// command runs; the silent prompter again afterwards.
class StreamPrompter : public Prompter
{
public:
    explicit StreamPrompter(QTextStream &out)
        : m_out(out)
    {
        Prompter::install(this);
    }
    ~StreamPrompter() override { Prompter::install(nullptr); }

    void error(const QString &text) override { m_out << text << '\n'; }
    void information(const QString &text) override { m_out << text << '\n'; }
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

StoredLayout loadStoredLayout(Tdm &dm, qint64 slot)
{
    StoredLayout result;
    Dataset *q = dm.miscQry;
    try {
        q->close();
        q->setSelectSql(
            QStringLiteral("select a.systemcontent,a.rptfilter as systemfilter,b.rptfilter, "
                           "b.rptcontent,coalesce(a.defaultrpt,0) as defaultrpt  from rptheader "
                           "a left join rptdetail b  on(b.keyid=a.defaultrpt)  where a.keyid=%1")
                .arg(slot));
        q->open();
        if (!q->isEmpty()) {
            const qint64 defaultRpt = q->value(QStringLiteral("DEFAULTRPT")).toLongLong();
            const QByteArray user = q->value(QStringLiteral("RPTCONTENT")).toByteArray();
            if (defaultRpt > 0 && !user.isEmpty()) {
                result.content = user;
                result.filterText = q->value(QStringLiteral("RPTFILTER")).toString();
                result.source = StoredLayout::UserLayout;
                result.key = defaultRpt;
            } else {
                result.content = q->value(QStringLiteral("SYSTEMCONTENT")).toByteArray();
                result.filterText = q->value(QStringLiteral("SYSTEMFILTER")).toString();
                result.source = StoredLayout::SystemLayout;
                result.key = slot;
            }
        }
    } catch (...) {
        q->close();
        throw;
    }
    q->close();
    return result;
}

QStringList exportStoredReport(Tdm &dm,
                               qint64 slot,
                               std::optional<qint64> key,
                               int folder,
                               const QString &format,
                               const QString &outFile)
{
    const StoredLayout layout = printableLayout(dm, slot);
    ReportPlayer player;
    player.loadFromBytes(layout.content);
    if (!layout.filterText.isEmpty()) {
        bool prepared = false;
        if (key) {
            prepared = PrepareDocumentReport(dm, layout.filterText, folder, *key);
        } else {
            QStringList memo;
            prepared = PrepareListReport(dm, layout.filterText, folder, &memo, 0);
            if (TextObject *m = player.findText(QStringLiteral("MFILTER"))) {
                for (const QString &line : memo)
                    m->appendLine(line);
            }
        }
        if (!prepared)
            throw ReportError(openFailedMessage());
    }
    for (ReportDataSource *s : engineSources(dm))
        player.addDataSource(s);
    player.prepare();
    return player.exportTo(format, outFile);
}

StoredReportProvider storedReportProvider(Tdm &dm, int folder)
{
    return [&dm, folder](int slot, int key) {
        const StoredLayout layout = printableLayout(dm, slot);
        if (!layout.filterText.isEmpty()
            && !PrepareDocumentReport(dm, layout.filterText, folder, key))
            throw ReportError(openFailedMessage());
        return StoredReport {layout.content, engineSources(dm)};
    };
}

int runStoredReportCommand(const ReportCommandLine &cmd, QTextStream &err)
{
    if (!cmd.slotInDatabase || cmd.database.isEmpty())
        return runReportCommand(cmd, err);
    StreamPrompter messages(err);
    Tdm dm;
    int code = 1;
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
