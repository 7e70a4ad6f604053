/*
 * Turns a prepared page document into output. printPages paints a page range onto a paged device,
 * and PdfExporter and JpegExporter write files. A process-wide registry holds one shared exporter
 * per format, found by name or file suffix. Failures throw ReportError, and file errors give the
 * path in native separators.
 */
#include "reports/engine/exporters.h"

#include "reports/engine/pagepainter.h"
#include "reports/engine/pdfwriter.h"
#include "reports/engine/reporterror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace kx {

namespace {

QString cannotWrite(const QString &path)
{
    return QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(path));
}

// Built on first use with the built-in formats in this order; add() edits this same list, so all()
// and find() see registrations in the order they were made.
QList<std::shared_ptr<ReportExporter>> &registry()
{
    static QList<std::shared_ptr<ReportExporter>> list
        = {std::make_shared<PdfExporter>(), std::make_shared<XlsxExporter>(),
           std::make_shared<HtmlExporter>(), std::make_shared<RtfExporter>(),
           std::make_shared<JpegExporter>()};
    return list;
}

} // namespace

ReportExporter::~ReportExporter() = default;

void printPages(const PageDocument &doc, QPagedPaintDevice &device, int fromPage, int toPage)
{
    // Turns the 1-based range into indices and clips toPage to the page count: with 5 pages,
    // fromPage 2 and toPage 9 give first 1 and last 4, while fromPage 7 gives first 6 > last 4 and
    // nothing is printed.
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? qMin(toPage, doc.pageCount()) - 1 : doc.pageCount() - 1;
    if (doc.isEmpty() || first > last)
        return;
    // Margins and the first page's size are set before begin(), so painting starts on a page of
    // the right size; later pages change size just before newPage().
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    device.setPageSize(QPageSize(doc.pages.at(first).size, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("The pages could not be printed."));
    for (int i = first; i <= last; ++i) {
        const PreparedPage &page = doc.pages.at(i);
        if (i > first) {
            device.setPageSize(QPageSize(page.size, QPageSize::Millimeter));
            device.newPage();
        }
        // At 600 dpi this is about 23.6 device units per millimetre, so a 210 mm wide page spans
        // about 4961 units.
        const double pxPerMm = device.logicalDpiX() / 25.4;
        PagePainter::paintPage(painter, page, pxPerMm, QPointF(), false);
    }
    painter.end();
}

QStringList PdfExporter::write(const PageDocument &doc, const QString &path) const
{
    if (doc.isEmpty())
        throw ReportError(QStringLiteral("The report has no pages to export."));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(cannotWrite(path));
    PdfDocumentWriter writer;
    writer.creator = QCoreApplication::applicationName().isEmpty()
        ? QStringLiteral("Fabrion Kx")
        : QCoreApplication::applicationName();
    // A failed write or flush closes and removes the partial file before throwing.
    if (!writer.write(doc, file) || !file.flush()) {
        file.close();
        file.remove();
        throw ReportError(cannotWrite(path));
    }
    return {path};
}

QStringList JpegExporter::fileNames(const QString &path, int pageCount)
{
    if (pageCount <= 1)
        return {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    // Numbers are zero-padded to the digit count of pageCount, but to at least two digits: 5 pages
    // give report_01 to report_05, and 120 pages give report_001 to report_120. A path without a
    // suffix gets jpg.
    const int width = static_cast<int>(QString::number(pageCount).size());
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names.append(QStringLiteral("%1_%2.%3")
                         .arg(base)
                         .arg(i, qMax(width, 2), 10, QLatin1Char('0'))
                         .arg(suffix));
    return names;
}

QStringList JpegExporter::write(const PageDocument &doc, const QString &path) const
{
    if (doc.isEmpty())
        throw ReportError(QStringLiteral("The report has no pages to export."));
    const QStringList names = fileNames(path, doc.pageCount());
    // At the default 150 dpi, pxPerMm is about 5.906, so a 210 x 297 mm page becomes a 1240 x 1754
    // pixel image; dpm (about 5906) stores that resolution in the file.
    const double pxPerMm = dpi / 25.4;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const PreparedPage &page = doc.pages.at(i);
        QImage image(qRound(page.size.width() * pxPerMm), qRound(page.size.height() * pxPerMm),
                     QImage::Format_RGB32);
        const int dpm = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        // Filled white first because a new QImage's pixels are not initialised; the painter is
        // scoped so it has finished before save().
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PagePainter::paintPage(painter, page, pxPerMm);
        }
        if (!image.save(names.at(i), "JPEG", quality))
            throw ReportError(cannotWrite(names.at(i)));
    }
    return names;
}

void ReportExporters::add(std::shared_ptr<ReportExporter> exporter)
{
    // Names match case-insensitively; a match is replaced in place and keeps its position in
    // all(), otherwise the exporter goes to the end.
    auto &list = registry();
    for (auto &e : list) {
        if (e->name().compare(exporter->name(), Qt::CaseInsensitive) == 0) {
            e = std::move(exporter);
            return;
        }
    }
    list.append(std::move(exporter));
}

const ReportExporter *ReportExporters::find(const QString &name)
{
    // Names are tried before suffixes, so "xls" finds the spreadsheet exporter by name and "xlsx"
    // by suffix; "htm" is retried as "html".
    for (const auto &e : registry()) {
        if (e->name().compare(name, Qt::CaseInsensitive) == 0)
            return e.get();
    }
    for (const auto &e : registry()) {
        if (e->suffix().compare(name, Qt::CaseInsensitive) == 0)
            return e.get();
    }
    if (name.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0)
        return find(QStringLiteral("html"));
    return nullptr;
}

QList<const ReportExporter *> ReportExporters::all()
{
    QList<const ReportExporter *> list;
    for (const auto &e : registry())
        list.append(e.get());
    return list;
}

} // namespace kx
