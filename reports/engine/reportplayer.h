#pragma once

#include "reports/engine/designerbans.h"
#include "reports/engine/pagedocument.h"
#include "reports/engine/reportdocument.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kx {

class ReportDataSource;
class ReportRenderer;

// The report object the program prints with: it holds one layout, the report data sources it
// may use (known by user name), and the pages of its last run. Everything here works without a
// window; the preview is installed by the user-interface library (installReportPreview()).
// Failures throw ReportError; the command that called shows the text.
class ReportPlayer : public QObject
{
    Q_OBJECT
public:
    explicit ReportPlayer(QObject *parent = nullptr);
    ~ReportPlayer() override;

    // Layout
    void clear(); // layout and prepared pages; data sources stay
    void loadFromBytes(const QByteArray &bytes);
    QByteArray saveToBytes(bool compress = true) const;
    ReportDocument &document() { return m_doc; }
    const ReportDocument &document() const { return m_doc; }
    ReportObject *findObject(const QString &name) const { return m_doc.findObject(name); }
    TextObject *findText(const QString &name) const { return m_doc.findText(name); }

    // Report data sources (not owned). A later one with the same user name replaces the earlier.
    void addDataSource(ReportDataSource *source);
    void removeDataSource(ReportDataSource *source);
    void clearDataSources() { m_sources.clear(); }
    QList<ReportDataSource *> dataSources() const { return m_sources; }
    ReportDataSource *dataSource(const QString &userName) const;

    // Settings of the preview window.
    double previewZoom() const { return m_zoom; }
    void setPreviewZoom(double zoom) { m_zoom = zoom; }
    QString printerName() const { return m_printerName; } // empty: the default printer
    void setPrinterName(const QString &name) { m_printerName = name; }
    void setRunDateTime(const QDateTime &dt) { m_runDateTime = dt; } // for [Date]/[Time]

    // Runs the layout over the data; earlier pages are discarded first.
    void prepare();
    bool isPrepared() const { return m_prepared; }
    // The prepared pages; while preparing in steps, the pages laid out so far.
    const PageDocument &pages() const;

    // Preparing in steps, so that a preview shows the first pages while the rest is laid out:
    // startPreparing() discards earlier pages, translates the layout and opens the data (and
    // throws ReportError as prepare() does); prepareMore() lays out pages for about
    // `milliseconds`, or until `untilPages` pages are ready, and answers true once the report is
    // prepared; it throws ReportError, after which nothing is being prepared. readyPages() of
    // pages() are complete (only texts showing the page count read "..." until it is known).
    void startPreparing();
    bool prepareMore(int milliseconds, int untilPages = -1);
    void finishPreparing();
    void cancelPreparing(); // the pages laid out so far are discarded
    bool isPreparing() const { return m_renderer != nullptr; }
    int readyPages() const;

    // Prepares when needed and writes the pages in a format of ReportExporters ("pdf", "jpeg").
    QStringList exportTo(const QString &format, const QString &path);

    // Starts preparing the report and shows it in the modal preview, which shows the pages as
    // they are laid out; returns when the preview closes. The preview handler gets the player
    // while it is preparing (finishPreparing() completes it). Throws ReportError when no preview
    // is installed (a program without windows) or the report cannot start.
    void showReport();
    // Shows the prepared pages without preparing again.
    void showPrepared();

    using PreviewHandler = std::function<void(ReportPlayer &)>;
    static void setPreviewHandler(PreviewHandler handler);
    static bool hasPreviewHandler();

    // The modal designer on this player's layout (an empty one starts a new report) and data
    // sources; returns when the designer closes. Each save in the designer hands the layout,
    // written as saveToBytes() writes it, to onSave, which stores it and returns true, or
    // returns false when it could not (the designer then says so and keeps the changes). The
    // player's own layout becomes the saved one. Throws ReportError when no designer is
    // installed (installReportDesigner() of the designer library).
    using DesignerSaveHandler = std::function<bool(const QByteArray &layout)>;
    void designReport(DesignerBans bans, const DesignerSaveHandler &onSave);
    using DesignerHandler
        = std::function<void(ReportPlayer &, DesignerBans, const DesignerSaveHandler &)>;
    static void setDesignerHandler(DesignerHandler handler);
    static bool hasDesignerHandler();

    // Installs a handler for as long as the object lives and then puts back the one installed
    // before it (the program's own, or none): a tool or a test stands in for the preview or
    // the designer without leaving its handler behind. An installation inside the scope
    // (installReportPreview()) is undone too.
    class PreviewScope
    {
    public:
        explicit PreviewScope(PreviewHandler handler);
        ~PreviewScope();
        PreviewScope(const PreviewScope &) = delete;
        PreviewScope &operator=(const PreviewScope &) = delete;

    private:
        PreviewHandler m_previous;
    };
    class DesignerScope
    {
    public:
        explicit DesignerScope(DesignerHandler handler);
        ~DesignerScope();
        DesignerScope(const DesignerScope &) = delete;
        DesignerScope &operator=(const DesignerScope &) = delete;

    private:
        DesignerHandler m_previous;
    };

signals:
    void preparedChanged();

private:
    ReportDocument m_doc;
    QList<ReportDataSource *> m_sources;
    PageDocument m_pages;
    std::unique_ptr<ReportRenderer> m_renderer; // while preparing in steps
    bool m_prepared = false;
    double m_zoom = 1.0;
    QString m_printerName;
    QDateTime m_runDateTime;
};

} // namespace kx
