#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kx {

// The layout model: what a report looks like, independent of any data. All lengths are
// millimetres, font sizes points; object geometry is relative to the top left of its band.
// A ReportDocument is read from and written to our own XML format (see layoutwriter.cpp).

enum class BandType {
    ReportTitle, // once, at the top of the first page
    PageHeader, // top of every page
    ColumnHeader, // under the page header on every page
    MasterData, // once per row of its data set
    DetailData, // once per row of its data set for each row of the master band above it
    GroupHeader, // when its condition changes between rows of the master band below it
    GroupFooter, // closes the innermost open group
    MasterFooter, // after the last row of the master band above it
    PageFooter, // bottom of every page
    ReportSummary // once, after everything else
};

QString bandTypeName(BandType type); // "masterData", as written in layouts
bool bandTypeFromName(const QString &name, BandType *type);

struct FrameStyle
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const FrameStyle &) const = default;
};

struct FontStyle
{
    QString family = QStringLiteral("Liberation Sans");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QFont toFont() const; // a font of this family and point size, unhinted (stable metrics)
    bool operator==(const FontStyle &) const = default;
};

class ReportObject
{
public:
    enum class Kind { Text, Line, Rect, Picture };

    virtual ~ReportObject();
    virtual Kind kind() const = 0;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    QString name;
    QRectF geometry; // mm, relative to the band
    bool toBandBottom = false; // grows with its band when the band stretches
};

class TextObject : public ReportObject
{
public:
    Kind kind() const override { return Kind::Text; }
    std::unique_ptr<ReportObject> clone() const override;

    // Text with expressions in square brackets: "Invoice No: [Invoice."Invoice No"]".
    QString text;
    FontStyle font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    FrameStyle frame;
    QColor fill; // invalid: transparent
    QString displayFormat; // number or date format applied to every expression's value
    bool stretch = false; // grows downwards to show all of its text
    bool expressions = true; // false: square brackets are printed as they are

    QStringList lines() const;
    // Adds a line at the end of the text (the text gets a line break first when not empty).
    void appendLine(const QString &line);
};

// A straight line from the top left to the bottom right of its geometry (a height of 0 gives
// a horizontal line, a width of 0 a vertical one).
class LineObject : public ReportObject
{
public:
    Kind kind() const override { return Kind::Line; }
    std::unique_ptr<ReportObject> clone() const override;

    double penWidth = 0.2; // mm
    QColor color = Qt::black;
};

class RectObject : public ReportObject
{
public:
    Kind kind() const override { return Kind::Rect; }
    std::unique_ptr<ReportObject> clone() const override;

    double penWidth = 0.2; // mm; 0 draws no outline
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
};

// An image: a fixed picture stored in the layout, or the binary value of a data field given as
// an expression such as Company."Logo" (the fixed picture is used when the field is empty).
class PictureObject : public ReportObject
{
public:
    Kind kind() const override { return Kind::Picture; }
    std::unique_ptr<ReportObject> clone() const override;

    QByteArray imageData; // PNG, JPEG, ... as stored
    QString field; // expression giving image bytes; empty for a fixed picture
    bool keepAspect = true;
    bool center = true;
    FrameStyle frame;
};

class ReportBand
{
public:
    ReportBand() = default;
    ReportBand(BandType t, const QString &n, double h)
        : type(t)
        , name(n)
        , height(h)
    { }
    ReportBand(const ReportBand &other);
    ReportBand &operator=(const ReportBand &) = delete;

    BandType type = BandType::MasterData;
    QString name;
    double height = 10; // mm, as designed
    bool stretch = false; // grows to show stretched text objects
    bool pageBreakBefore = false; // starts a new page unless the page has no data yet
    bool pageBreakAfter = false; // the next band starts on a new page
    QString dataSet; // data bands: the report data set's user name
    QString condition; // group header: expression whose change starts a new group
    bool keepTogether = false; // group header: the whole group on one page when it fits
    bool printOnFirstPage = true; // page header
    bool printOnLastPage = true; // page footer
    std::vector<std::unique_ptr<ReportObject>> objects;

    bool isDataBand() const { return type == BandType::MasterData || type == BandType::DetailData; }
    template<class T> T *add(const QString &objectName, const QRectF &geometry)
    {
        auto o = std::make_unique<T>();
        o->name = objectName;
        o->geometry = geometry;
        T *raw = o.get();
        objects.push_back(std::move(o));
        return raw;
    }
};

class ReportPage
{
public:
    ReportPage() = default;
    ReportPage(const ReportPage &other);
    ReportPage &operator=(const ReportPage &) = delete;

    QString name;
    QString paper = QStringLiteral("A4"); // A3, A4, A5, B5, Letter, Legal or Custom
    double paperWidth = 210; // mm, portrait
    double paperHeight = 297;
    bool landscape = false;
    QMarginsF margins {10, 10, 10, 10}; // mm
    std::vector<std::unique_ptr<ReportBand>> bands;

    QSizeF size() const; // as printed, orientation applied
    QRectF printable() const; // inside the margins
    // Sets a known paper by name (keeps the size for "Custom"); false for an unknown name.
    bool setPaper(const QString &paperName);
    ReportBand *addBand(BandType type, const QString &bandName, double height);
    ReportBand *findBand(const QString &bandName) const;
};

struct ReportVariable
{
    QString name;
    QString expression;
    bool operator==(const ReportVariable &) const = default;
};

class ReportDocument
{
public:
    // Written as the formatVersion attribute; layouts of a higher version are refused.
    static constexpr int FormatVersion = 1;

    ReportDocument() = default;
    ReportDocument(const ReportDocument &other);
    ReportDocument &operator=(const ReportDocument &other);

    QString title;
    QString description;
    QList<ReportVariable> variables; // named expressions usable in every other expression
    std::vector<std::unique_ptr<ReportPage>> pages;

    void clear();
    bool isEmpty() const { return pages.empty(); }
    ReportPage *addPage(const QString &pageName = QString());

    // Look-ups by name over all pages (first match).
    ReportObject *findObject(const QString &objectName) const;
    TextObject *findText(const QString &objectName) const; // nullptr when not a text object
    ReportBand *findBand(const QString &bandName) const;
    QStringList dataSetNames() const; // of data bands, in order, without repeats

    // Reads a layout, plain or gzip-compressed; throws ReportError with a clear text for
    // anything that is not one of our layouts. On failure the document is left unchanged.
    void loadFromBytes(const QByteArray &bytes);
    // XML without values that equal their defaults; gzip-compressed unless told otherwise.
    QByteArray saveToBytes(bool compress = true) const;
};

} // namespace kx
