/*
 * Implements the report object the program prints with: it keeps a layout, a list of data sources
 * it does not own, and the pages of the last run. A run goes through a ReportRenderer that exists
 * only while preparing. prepareMore() steps it; when it finishes, its pages move into m_pages and
 * the renderer is dropped, so isPreparing(), pages() and readyPages() depend on whether one is
 * held. Preview and designer handlers live in function-local statics shared by every player,
 * replaced by the setters and swapped for a while by the scope classes.
 */
#include "reports/engine/reportplayer.h"

#include "reports/engine/exporters.h"
#include "reports/engine/renderer.h"
#include "reports/engine/reportdatasource.h"
#include "reports/engine/reporterror.h"

#include <QElapsedTimer>

#include <utility>

namespace kx {

namespace {

// Created on first use and shared by all players; an empty function means no preview is installed.
ReportPlayer::PreviewHandler &installedPreview()
{
    static ReportPlayer::PreviewHandler handler;
    return handler;
}

ReportPlayer::DesignerHandler &installedDesigner()
{
    static ReportPlayer::DesignerHandler handler;
    return handler;
}

} // namespace

ReportPlayer::ReportPlayer(QObject *parent)
    : QObject(parent)
{ }

ReportPlayer::~ReportPlayer() = default;

void ReportPlayer::clear()
{
    cancelPreparing();
    m_doc.clear();
    m_pages.clear();
    m_prepared = false;
    emit preparedChanged();
}

void ReportPlayer::loadFromBytes(const QByteArray &bytes)
{
    // Any run in progress is dropped first; a load that throws skips the lines below, so the
    // earlier prepared pages stay.
    cancelPreparing();
    m_doc.loadFromBytes(bytes);
    m_pages.clear();
    m_prepared = false;
}

QByteArray ReportPlayer::saveToBytes(bool compress) const
{
    return m_doc.saveToBytes(compress);
}

void ReportPlayer::addDataSource(ReportDataSource *source)
{
    // A null pointer is ignored; a source whose user name is already listed takes the old one's
    // place and keeps its position.
    if (!source)
        return;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        if (m_sources.at(i)->userName() == source->userName()) {
            m_sources[i] = source;
            return;
        }
    }
    m_sources.append(source);
}

void ReportPlayer::removeDataSource(ReportDataSource *source)
{
    // Matches by pointer, so another source with the same user name stays.
    m_sources.removeAll(source);
}

ReportDataSource *ReportPlayer::dataSource(const QString &userName) const
{
    for (ReportDataSource *s : m_sources) {
        if (s->userName() == userName)
            return s;
    }
    return nullptr;
}

void ReportPlayer::prepare()
{
    startPreparing();
    finishPreparing();
}

const PageDocument &ReportPlayer::pages() const
{
    // While a run is in progress this is the renderer's document, which grows as pages are laid
    // out.
    return m_renderer ? m_renderer->document() : m_pages;
}

void ReportPlayer::startPreparing()
{
    cancelPreparing();
    m_pages.clear();
    m_prepared = false;
    if (m_doc.isEmpty())
        throw ReportError(QStringLiteral("The report has no layout to print."));
    // The renderer is stored only after start() returns, so a start that throws leaves nothing
    // being prepared.
    auto renderer = std::make_unique<ReportRenderer>(m_doc, m_sources);
    if (m_runDateTime.isValid())
        renderer->setRunDateTime(m_runDateTime);
    renderer->start();
    m_renderer = std::move(renderer);
}

bool ReportPlayer::prepareMore(int milliseconds, int untilPages)
{
    // With no run in progress there is nothing to do; the answer tells whether pages from the last
    // run are ready.
    if (!m_renderer)
        return m_prepared;
    QElapsedTimer clock;
    clock.start();
    try {
        while (m_renderer->step()) {
            // Checked after each step, so every call lays out at least one step; a negative limit
            // is ignored. Example: prepareMore(50, 3) stops once 50 ms have passed or three pages
            // are complete, whichever comes first.
            if ((milliseconds >= 0 && clock.elapsed() >= milliseconds)
                || (untilPages >= 0 && m_renderer->completePages() >= untilPages))
                return false;
        }
    } catch (...) {
        // The failed run is dropped before the exception goes on, so isPreparing() is false
        // afterwards.
        m_renderer.reset();
        throw;
    }
    m_pages = m_renderer->takeDocument();
    m_renderer.reset();
    m_prepared = true;
    emit preparedChanged();
    return true;
}

void ReportPlayer::finishPreparing()
{
    prepareMore(-1);
}

void ReportPlayer::cancelPreparing()
{
    m_renderer.reset();
}

int ReportPlayer::readyPages() const
{
    return m_renderer ? m_renderer->completePages() : m_pages.pageCount();
}

QStringList ReportPlayer::exportTo(const QString &format, const QString &path)
{
    // The format is looked up before anything is prepared, so an unknown one fails without laying
    // out pages.
    const ReportExporter *exporter = ReportExporters::find(format);
    if (!exporter)
        throw ReportError(QStringLiteral("There is no export to %1.").arg(format));
    // A run in progress is completed rather than started again.
    if (isPreparing())
        finishPreparing();
    if (!m_prepared)
        prepare();
    return exporter->write(m_pages, path);
}

void ReportPlayer::showReport()
{
    // The handler is checked before preparing starts, so a program without a preview lays out
    // nothing.
    if (!installedPreview())
        throw ReportError(QStringLiteral("This program has no report preview."));
    startPreparing();
    installedPreview()(*this);
    // A preview closed before the last page drops the rest.
    cancelPreparing();
}

void ReportPlayer::showPrepared()
{
    if (!installedPreview())
        throw ReportError(QStringLiteral("This program has no report preview."));
    installedPreview()(*this);
}

void ReportPlayer::setPreviewHandler(PreviewHandler handler)
{
    installedPreview() = std::move(handler);
}

// std::exchange installs the new handler and keeps the old one, which the destructor puts back.
ReportPlayer::PreviewScope::PreviewScope(PreviewHandler handler)
    : m_previous(std::exchange(installedPreview(), std::move(handler)))
{ }

ReportPlayer::PreviewScope::~PreviewScope()
{
    installedPreview() = std::move(m_previous);
}

bool ReportPlayer::hasPreviewHandler()
{
    return static_cast<bool>(installedPreview());
}

void ReportPlayer::designReport(DesignerBans bans, const DesignerSaveHandler &onSave)
{
    if (!installedDesigner())
        throw ReportError(QStringLiteral("This program has no report designer."));
    cancelPreparing();
    // The designer may change the layout, so the pages of the last run are dropped before it
    // opens.
    m_pages.clear();
    m_prepared = false;
    installedDesigner()(*this, bans, onSave);
}

void ReportPlayer::setDesignerHandler(DesignerHandler handler)
{
    installedDesigner() = std::move(handler);
}

ReportPlayer::DesignerScope::DesignerScope(DesignerHandler handler)
    : m_previous(std::exchange(installedDesigner(), std::move(handler)))
{ }

ReportPlayer::DesignerScope::~DesignerScope()
{
    installedDesigner() = std::move(m_previous);
}

bool ReportPlayer::hasDesignerHandler()
{
    return static_cast<bool>(installedDesigner());
}

QString designerBanText(DesignerBan ban)
{
    switch (ban) {
    case DesignerBan::InsertObjects:
        return QStringLiteral("inserting objects");
    case DesignerBan::DeletePages:
        return QStringLiteral("deleting pages");
    case DesignerBan::CreatePages:
        return QStringLiteral("creating pages");
    case DesignerBan::PageOptions:
        return QStringLiteral("changing page options");
    case DesignerBan::NewReport:
        return QStringLiteral("creating a new report");
    case DesignerBan::LoadFromFile:
        return QStringLiteral("loading a report from a file");
    case DesignerBan::Save:
        return QStringLiteral("saving");
    case DesignerBan::Preview:
        return QStringLiteral("previewing");
    case DesignerBan::EditVariables:
        return QStringLiteral("editing variables");
    case DesignerBan::ReportOptions:
        return QStringLiteral("changing report options");
    case DesignerBan::ReportData:
        return QStringLiteral("editing the report's data");
    }
    return QString();
}

} // namespace kx
