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

// One HTML file with every page in order: each page a white sheet of its own size, text placed
// absolutely in millimetres with its fonts, frames and fills, lines and rectangles as SVG,
// images embedded as data. Pages break when the file is printed.
class HtmlExporter : public ReportExporter
{
public:
    QString name() const override { return QStringLiteral("html"); }
    QString title() const override { return QStringLiteral("HTML File"); }
    QString fileFilter() const override { return QStringLiteral("HTML File|*.html"); }
    QString suffix() const override { return QStringLiteral("html"); }
    QStringList write(const PageDocument &doc, const QString &path) const override;
};

// A rich text document: each page becomes a section of its own size holding the page as a
// table (rows and columns recovered from the text positions, PageGrid), with the texts' fonts,
// colours and alignment; frames, lines and rectangles are drawn as the table's cell borders.
class RtfExporter : public ReportExporter
{
public:
    QString name() const override { return QStringLiteral("rtf"); }
    QString title() const override { return QStringLiteral("RTF File"); }
    QString fileFilter() const override { return QStringLiteral("RTF File|*.rtf"); }
    QString suffix() const override { return QStringLiteral("rtf"); }
    QStringList write(const PageDocument &doc, const QString &path) const override;
};

// A spreadsheet workbook (Office Open XML) with one sheet: the pages one under the other with a
// page break between them, rows and columns recovered from the text positions (PageGrid).
// Numbers are written as numbers (rounded as printed) and dates as dates, with the display
// format they were printed with; fonts, fills and frames become cell formats; images are placed
// over the cells. The program offers it as "XLS".
class XlsxExporter : public ReportExporter
{
public:
    QString name() const override { return QStringLiteral("xls"); }
    QString title() const override { return QStringLiteral("XLS File"); }
    QString fileFilter() const override { return QStringLiteral("XLS File|*.xlsx"); }
    QString suffix() const override { return QStringLiteral("xlsx"); }
    QStringList write(const PageDocument &doc, const QString &path) const override;

    // The number a cell holds: the value rounded to the decimals its display format shows
    // (half away from zero, as the text was printed), so that the sheet adds up what the page
    // shows; the value itself without a format.
    static double cellNumber(double value, const QString &format);
    // A display format of ours ("#,##0.00", "Net ##0 days;;C.O.D") as a spreadsheet number
    // format: literal text quoted, empty sections spelled out, grouping kept.
    static QString numberFormat(const QString &format);
    // A date or time format of ours (Qt's letters: "dd MMM yyyy", "hh:mm") as a spreadsheet
    // date format.
    static QString dateFormat(const QString &format);
};

// The formats on offer, built-in ones first. Other formats register themselves at start-up.
class ReportExporters
{
public:
    static void add(std::shared_ptr<ReportExporter> exporter); // replaces one of the same name
    // Case-insensitive; a file suffix names its format too ("jpg", "htm", "xlsx").
    static const ReportExporter *find(const QString &name);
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
