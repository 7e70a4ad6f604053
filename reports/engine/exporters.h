#pragma once

#include "reports/engine/pagedocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;

namespace kx {

// One output format of a prepared report. Exporters consume the page document only.
class ReportExporter
{
public:
    virtual ~ReportExporter();
    virtual QString name() const = 0; // "pdf", "jpeg": as the command line names it
    virtual QString title() const = 0; // "PDF File", shown on the preview's export menu
    virtual QString fileFilter() const = 0; // for the save dialog: "PDF File|*.pdf"
    virtual QString suffix() const = 0; // "pdf"
    // Writes the pages; returns the files written. Throws ReportError.
    virtual QStringList write(const PageDocument &doc, const QString &path) const = 0;
};

// Every page in one PDF file, at the pages' own sizes, fonts embedded.
class PdfExporter : public ReportExporter
{
public:
    QString name() const override { return QStringLiteral("pdf"); }
    QString title() const override { return QStringLiteral("PDF File"); }
    QString fileFilter() const override { return QStringLiteral("PDF File|*.pdf"); }
    QString suffix() const override { return QStringLiteral("pdf"); }
    QStringList write(const PageDocument &doc, const QString &path) const override;

    int resolution = 1200;
};

// One JPEG image per page: "report.jpg" for a single page, else "report_01.jpg",
// "report_02.jpg", ... (numbers padded to the width of the page count).
class JpegExporter : public ReportExporter
{
public:
    QString name() const override { return QStringLiteral("jpeg"); }
    QString title() const override { return QStringLiteral("JPEG Image"); }
    QString fileFilter() const override { return QStringLiteral("JPEG Image|*.jpg"); }
    QString suffix() const override { return QStringLiteral("jpg"); }
    QStringList write(const PageDocument &doc, const QString &path) const override;

    static QStringList fileNames(const QString &path, int pageCount);
    int dpi = 150;
    int quality = 90;
};

// The formats on offer, built-in ones first. Other formats register themselves at start-up.
class ReportExporters
{
public:
    static void add(std::shared_ptr<ReportExporter> exporter); // replaces one of the same name
    static const ReportExporter *find(const QString &name); // case-insensitive; "jpg" = jpeg
    static QList<const ReportExporter *> all();
};

// Draws every page on a printer or another paged device; pages are drawn at their own size from
// the top left of the device's page (the device's own page size is set per page when it allows).
// Throws ReportError when the device cannot be painted on. fromPage/toPage are 1-based; 0 = all.
void printPages(const PageDocument &doc,
                QPagedPaintDevice &device,
                int fromPage = 0,
                int toPage = 0);

} // namespace kx
