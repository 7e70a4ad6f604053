/*
 * Loads, saves, prints and designs report layouts kept in the RPTHEADER/RPTDETAIL catalogue. Every
 * query goes through onMiscQry, which leaves the module's utility query closed and without
 * statements afterwards. prepareStoredReport is the print path. It picks the layout, loads it into
 * the player, rewrites the report data source its filter text names, and hands the player the sets
 * a layout can reach. ReportPrinting::design loads a layout the same way and opens the designer
 * with bans chosen from the layout's source. What the designer saves lands in the process-wide
 * DesignerSaveBuffer through RptDesignerSaveReport. After the designer closes, that buffer decides
 * where the design is stored, if anywhere.
 */
#include "reports/reportprinting.h"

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

namespace kx {

namespace {

// Runs work on the utility query and closes it again whatever happens.
template<class Work> void onMiscQry(Tdm &dm, Work work)
{
    Dataset *q = dm.miscQry;
    try {
        // Statements left by an earlier user are cleared before work runs.
        q->close();
        q->clearStatements();
        work(*q);
    } catch (...) {
        // On failure, a pending edit is cancelled and the query is closed and cleared before the
        // exception is passed on unchanged.
        if (q->isEditing())
            q->cancel();
        q->close();
        q->clearStatements();
        throw;
    }
    q->close();
    q->clearStatements();
}

void giveDataSources(Tdm &dm, ReportPlayer &player)
{
    // Sets from an earlier report are removed first. Only one set per user name is added.
    player.clearDataSources();
    for (ReportDataSet *s : layoutReportDataSets(dm))
        player.addDataSource(s);
}

} // namespace

// ---- Layouts of the catalogue ------------------------------------------------------------------

StoredLayout loadStoredLayout(Tdm &dm, qint64 slot)
{
    StoredLayout result;
    onMiscQry(dm, [&](Dataset &q) {
        // The slot is written into the statement as a number. The left join brings in the title's
        // default user layout, when it has one.
        q.setSelectSql(
            QStringLiteral("select a.systemcontent,a.rptfilter as systemfilter,b.rptfilter, "
                           "b.rptcontent,coalesce(a.defaultrpt,0) as defaultrpt  from rptheader "
                           "a left join rptdetail b  on(b.keyid=a.defaultrpt)  where a.keyid=%1")
                .arg(slot));
        q.open();
        // With no title row, result is returned as it was constructed.
        if (q.isEmpty())
            return;
        const qint64 defaultRpt = q.value(QStringLiteral("DEFAULTRPT")).toLongLong();
        const QByteArray user = q.value(QStringLiteral("RPTCONTENT")).toByteArray();
        // The user layout is used only when a default is set and its content is not empty.
        // Example: DEFAULTRPT 7 with empty RPTCONTENT falls back to the system layout, and the key
        // is the slot.
        if (defaultRpt > 0 && !user.isEmpty()) {
            result.content = user;
            result.filterText = q.value(QStringLiteral("RPTFILTER")).toString();
            result.source = StoredLayout::UserLayout;
            result.key = defaultRpt;
        } else {
            result.content = q.value(QStringLiteral("SYSTEMCONTENT")).toByteArray();
            result.filterText = q.value(QStringLiteral("SYSTEMFILTER")).toString();
            result.source = StoredLayout::SystemLayout;
            result.key = slot;
        }
    });
    return result;
}

bool LoadReportLayout(Tdm &dm, qint64 &slot, int &source, QByteArray &content, QString &filterText)
{
    try {
        const StoredLayout layout = loadStoredLayout(dm, slot);
        // With no title, the result is true and every output is left untouched.
        if (layout.source == StoredLayout::None)
            return true;
        content = layout.content;
        filterText = layout.filterText;
        source = layout.source;
        // For a user layout, slot becomes the RPTDETAIL key, which is the key SaveReportLayout
        // later expects.
        slot = layout.key;
        return true;
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
}

bool SaveReportLayout(Tdm &dm, const QByteArray &layout, int source, qint64 key)
{
    Q_UNUSED(source); // only user layouts (source 1) are saved outside the catalogue
    bool stored = false;
    try {
        onMiscQry(dm, [&](Dataset &q) {
            q.setSelectSql(
                QStringLiteral("select rptcontent  from rptdetail  where keyid=%1").arg(key));
            q.setUpdateSql(
                QStringLiteral("update rptdetail  set rptcontent=:rptcontent  where keyid=%1")
                    .arg(key));
            q.open();
            // When the row was removed after loading, the message is shown and false is returned
            // without an exception.
            if (q.isEmpty()) {
                prompter().error(reportRemovedMessage());
                return;
            }
            q.edit();
            q.setValue(QStringLiteral("RPTCONTENT"), QVariant());
            q.setValue(QStringLiteral("RPTCONTENT"), layout);
            q.post();
            stored = true;
        });
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
    return stored;
}

QByteArray &DesignerSaveBuffer()
{
    // A function-local static, so one buffer serves the whole process: RptDesignerSaveReport fills
    // it and design() reads and clears it.
    static QByteArray buffer;
    return buffer;
}

bool RptDesignerSaveReport(const QByteArray &layout)
{
    QByteArray &buffer = DesignerSaveBuffer();
    buffer.clear();
    buffer = layout;
    // Always reports success. Storing happens only after the designer closes, in design().
    return true;
}

DesignerBans designerBans(DesignerRestriction restriction)
{
    switch (restriction) {
    case DesignerRestriction::UserLayout:
        // For a user layout, only starting a new report and loading from a file are banned.
        return DesignerBans(DesignerBan::NewReport) | DesignerBan::LoadFromFile;
    case DesignerRestriction::SystemLayout:
        // For a system layout, every ban applies except the one on preview.
        return allDesignerBans() & ~DesignerBans(DesignerBan::Preview);
    case DesignerRestriction::NoContent:
        break;
    }
    // With no content, only loading from a file is banned.
    return DesignerBans(DesignerBan::LoadFromFile);
}

DesignerRestriction designerRestriction(const QByteArray &content, int source)
{
    if (content.isEmpty())
        return DesignerRestriction::NoContent;
    // Any source other than UserLayout counts as system when there is content, including NoLayout.
    return source == UserLayout ? DesignerRestriction::UserLayout
                                : DesignerRestriction::SystemLayout;
}

// ---- Printing --------------------------------------------------------------------------------

ReportPrintJob ReportPrintJob::fromRequest(const PrintRequest &request)
{
    ReportPrintJob job;
    job.slot = request.slot;
    // Only a UserLayout row counts as a given layout. A SystemLayout row's content is copied, but
    // prepareStoredReport ignores it and loads the title from its slot.
    job.givenLayout = request.row == PrintRequest::Row::UserLayout;
    job.content = request.content;
    job.filterText = request.filterText;
    job.list = request.list;
    job.folder = request.folder;
    job.key = request.key;
    return job;
}

PrintStatus prepareStoredReport(Tdm &dm, ReportPlayer &player, const ReportPrintJob &job)
{
    QByteArray content = job.content;
    QString filterText = job.filterText;
    if (!job.givenLayout) {
        const StoredLayout layout = loadStoredLayout(dm, job.slot);
        // A slot with no title stops here before the player is touched.
        if (layout.source == StoredLayout::None)
            return PrintStatus::NoTitle;
        content = layout.content;
        filterText = layout.filterText;
    }
    if (content.isEmpty())
        return PrintStatus::EmptyContent;

    // The player is cleared first, so nothing from the previous report remains.
    player.clear();
    player.loadFromBytes(content);
    // With empty filter text, no data source is rewritten, and the data sets keep whatever
    // statement they already had.
    if (!filterText.isEmpty()) {
        bool prepared = false;
        if (job.list) {
            QStringList memo;
            prepared = PrepareListReport(dm, filterText, job.folder, &memo, job.key);
            // The memo lines go into the layout's MFILTER text when the layout has one; otherwise
            // they are dropped. They are appended even when preparing failed.
            if (TextObject *m = player.findText(QStringLiteral("MFILTER")))
                for (const QString &line : memo)
                    m->appendLine(line);
        } else {
            prepared = PrepareDocumentReport(dm, filterText, job.folder, job.key);
        }
        if (!prepared)
            return PrintStatus::OpenFailed;
    }
    // The data sources are handed over last, after their statements have been rewritten.
    giveDataSources(dm, player);
    return PrintStatus::Ready;
}

// ---- Texts -----------------------------------------------------------------------------------

QString emptyContentMessage()
{
    return QStringLiteral("Report Content is empty. Printing aborted.");
}

QString openFailedMessage()
{
    return QStringLiteral(
        "Data source open failed, please check if filters set correctly. Printing aborted.");
}

QString noDesignContentMessage()
{
    return QStringLiteral("No report content available. Report customization aborted.");
}

QString contentConflictMessage()
{
    return QStringLiteral("Report content conflict. Report saving aborted.");
}

QString systemReportViewOnlyMessage()
{
    return QStringLiteral("System report structure can be viewed only. Report saving aborted.");
}

QString systemReportNotSavedStatus()
{
    return QStringLiteral("System report cannot be saved.");
}

QString reportRemovedMessage()
{
    return QStringLiteral(
        "Report has just been removed. Current modified report could not be saved.");
}

// ---- The program's Print and Design ----------------------------------------------------------

ReportPrinting::ReportPrinting()
    : m_player(new ReportPlayer)
{
    // Preview at 100 % on the default printer.
    m_player->setPreviewZoom(1.0);
    m_player->setPrinterName(QString());
}

ReportPrinting::~ReportPrinting()
{
    delete m_player;
}

void ReportPrinting::print(QWidget *owner, const PrintRequest &request)
{
    Q_UNUSED(owner);
    Tdm *dm = Tdm::instance();
    // Without a data module, printing does nothing.
    if (!dm)
        return;
    try {
        // A missing title and empty content both get the empty-content message.
        switch (prepareStoredReport(*dm, *m_player, ReportPrintJob::fromRequest(request))) {
        case PrintStatus::NoTitle:
        case PrintStatus::EmptyContent:
            prompter().error(emptyContentMessage());
            return;
        case PrintStatus::OpenFailed:
            // Also from an editor: printing over the statement an earlier print left would
            // show another document's rows.
            prompter().error(openFailedMessage());
            return;
        case PrintStatus::Ready:
            break;
        }
        // Reached only when the status is Ready. Exceptions from preparing or showing the report
        // are reported through the prompter.
        m_player->showReport();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

bool ReportPrinting::design(QWidget *owner, const PrintRequest &request)
{
    Q_UNUSED(owner);
    Tdm *dm = Tdm::instance();
    // Without a data module the result is true, meaning no system layout was lost.
    if (!dm)
        return true;
    bool systemKept = true; // false: a system layout was saved in the designer and not stored
    QByteArray &buffer = DesignerSaveBuffer();
    try {
        QByteArray content;
        int source = NoLayout;
        qint64 slot = request.slot;
        bool mayStartEmpty = false;
        switch (request.row) {
        case PrintRequest::Row::UserLayout:
            // A layout of the catalogue may be designed from scratch, when there is one.
            content = request.content;
            source = UserLayout;
            // A user row may open the designer empty only when the request carries a storeDesign
            // callable.
            mayStartEmpty = static_cast<bool>(request.storeDesign);
            break;
        case PrintRequest::Row::SystemLayout:
            // A title may be given a system layout only when it is a system title.
            content = request.content;
            source = SystemLayout;
            // A system row may open empty only when the title is a system title (systemRpt > 0)
            // and a storeDesign callable is present.
            mayStartEmpty = request.systemRpt > 0 && request.storeDesign;
            break;
        case PrintRequest::Row::None: {
            QString filterText;
            // Row None loads the layout from the catalogue. Afterwards slot is the user layout's
            // key or still the title's key. On failure, LoadReportLayout has already shown the
            // message.
            if (!LoadReportLayout(*dm, slot, source, content, filterText))
                return true;
            break;
        }
        }
        if (content.isEmpty() && !mayStartEmpty) {
            prompter().error(noDesignContentMessage());
            return true;
        }
        m_player->clear();
        // The buffer is cleared before the designer runs, so a non-empty buffer afterwards means
        // the designer saved during this session.
        buffer.clear();
        if (!content.isEmpty())
            m_player->loadFromBytes(content);
        giveDataSources(*dm, *m_player);
        // Empty content gives the NoContent bans whatever the source.
        m_player->designReport(designerBans(designerRestriction(content, source)),
                               RptDesignerSaveReport);
        if (!buffer.isEmpty()) {
            // For rows given with the request, the saved design goes to the caller's storeDesign
            // whatever the source.
            if (request.row != PrintRequest::Row::None) {
                request.storeDesign(buffer);
            } else if (source <= NoLayout || slot <= 0) {
                prompter().error(contentConflictMessage());
            } else if (source == UserLayout) {
                // The result is not checked, because SaveReportLayout shows its own messages.
                SaveReportLayout(*dm, buffer, source, slot);
            } else {
                // A system layout changes only through the report catalogue.
                prompter().error(systemReportViewOnlyMessage());
                systemKept = false;
            }
            m_player->clear();
        }
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    // Cleared on every path that reaches here, including after a caught exception, so the next
    // design starts with an empty buffer.
    buffer.clear();
    return systemKept;
}

} // namespace kx
