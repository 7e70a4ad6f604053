/*
 * Implements the layout model: name tables for band types and paper sizes, deep copies of the
 * ownership tree, and name look-ups over that tree. A document owns its pages, a page its bands
 * and a band its objects, each through unique_ptr. Copying therefore walks every level and clones
 * each object through its virtual clone(), so a copy shares nothing with its source. Look-ups scan
 * pages, then bands, then objects in stored order, return the first match and compare names
 * without regard to case.
 */
#include "reports/engine/reportdocument.h"

#include <QPageSize>

namespace kx {

namespace {

struct BandTypeName
{
    BandType type;
    const char *name;
};

// Both directions of the band name mapping scan this table, so a type that is missing here has no
// name and cannot be read back.
const BandTypeName kBandTypeNames[] = {
    {BandType::ReportTitle, "reportTitle"},   {BandType::PageHeader, "pageHeader"},
    {BandType::ColumnHeader, "columnHeader"}, {BandType::MasterData, "masterData"},
    {BandType::DetailData, "detailData"},     {BandType::GroupHeader, "groupHeader"},
    {BandType::GroupFooter, "groupFooter"},   {BandType::MasterFooter, "masterFooter"},
    {BandType::PageFooter, "pageFooter"},     {BandType::ReportSummary, "reportSummary"},
};

struct PaperSize
{
    const char *name;
    double width;
    double height;
};

// Portrait sizes in millimetres, width first; setPaper() matches these names without regard to
// case and stores them in this spelling.
const PaperSize kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297},         {"A5", 148, 210},
    {"B5", 176, 250}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

// Copy-constructs the concrete type, so every field of the subclass is copied; each clone() passes
// *this with its own static type.
template<class T> std::unique_ptr<ReportObject> cloneAs(const T &o)
{
    return std::make_unique<T>(o);
}

} // namespace

QString bandTypeName(BandType type)
{
    for (const BandTypeName &b : kBandTypeNames) {
        if (b.type == type)
            return QString::fromLatin1(b.name);
    }
    return QString();
}

// Exact, case-sensitive match; *type is written only when a name is found, so on false the
// caller's value stays as it was.
bool bandTypeFromName(const QString &name, BandType *type)
{
    for (const BandTypeName &b : kBandTypeNames) {
        if (name == QLatin1String(b.name)) {
            *type = b.type;
            return true;
        }
    }
    return false;
}

QFont FontStyle::toFont() const
{
    QFont f(family);
    // QFont takes only positive point sizes, so a size of 0 or below prints at 1 point.
    f.setPointSizeF(size > 0 ? size : 1);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

ReportObject::~ReportObject() = default;

std::unique_ptr<ReportObject> TextObject::clone() const
{
    return cloneAs(*this);
}
std::unique_ptr<ReportObject> LineObject::clone() const
{
    return cloneAs(*this);
}
std::unique_ptr<ReportObject> RectObject::clone() const
{
    return cloneAs(*this);
}
std::unique_ptr<ReportObject> PictureObject::clone() const
{
    return cloneAs(*this);
}

QStringList TextObject::lines() const
{
    QString t = text;
    // Windows line ends are folded first so that no line keeps a carriage return; an empty text
    // still gives one empty line, and a text ending in a break gives an empty last line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

void TextObject::appendLine(const QString &line)
{
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += line;
}

ReportBand::ReportBand(const ReportBand &other)
    : type(other.type)
    , name(other.name)
    , height(other.height)
    , stretch(other.stretch)
    , pageBreakBefore(other.pageBreakBefore)
    , pageBreakAfter(other.pageBreakAfter)
    , dataSet(other.dataSet)
    , condition(other.condition)
    , keepTogether(other.keepTogether)
    , printOnFirstPage(other.printOnFirstPage)
    , printOnLastPage(other.printOnLastPage)
{
    // Each object is cloned, so the new band owns its own copies.
    for (const auto &o : other.objects)
        objects.push_back(o->clone());
}

ReportPage::ReportPage(const ReportPage &other)
    : name(other.name)
    , paper(other.paper)
    , paperWidth(other.paperWidth)
    , paperHeight(other.paperHeight)
    , landscape(other.landscape)
    , margins(other.margins)
{
    for (const auto &b : other.bands)
        bands.push_back(std::make_unique<ReportBand>(*b));
}

QSizeF ReportPage::size() const
{
    // Example: A4 in landscape is 297 by 210 mm; with the default 10 mm margins printable() gives
    // a 277 by 190 mm area at (10, 10).
    return landscape ? QSizeF(paperHeight, paperWidth) : QSizeF(paperWidth, paperHeight);
}

QRectF ReportPage::printable() const
{
    const QSizeF s = size();
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

bool ReportPage::setPaper(const QString &paperName)
{
    // Custom keeps the current width and height, which the caller sets itself.
    if (paperName.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        paper = QStringLiteral("Custom");
        return true;
    }
    for (const PaperSize &p : kPapers) {
        if (paperName.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            paper = QString::fromLatin1(p.name);
            paperWidth = p.width;
            paperHeight = p.height;
            return true;
        }
    }
    return false;
}

ReportBand *ReportPage::addBand(BandType type, const QString &bandName, double height)
{
    // The returned pointer stays valid while the vector grows, since the band itself lives on the
    // heap.
    bands.push_back(std::make_unique<ReportBand>(type, bandName, height));
    return bands.back().get();
}

ReportBand *ReportPage::findBand(const QString &bandName) const
{
    for (const auto &b : bands) {
        if (b->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return b.get();
    }
    return nullptr;
}

ReportDocument::ReportDocument(const ReportDocument &other)
{
    *this = other;
}

ReportDocument &ReportDocument::operator=(const ReportDocument &other)
{
    // Needed because pages.clear() below would otherwise destroy the source's pages before they
    // are copied.
    if (this == &other)
        return *this;
    title = other.title;
    description = other.description;
    variables = other.variables;
    pages.clear();
    for (const auto &p : other.pages)
        pages.push_back(std::make_unique<ReportPage>(*p));
    return *this;
}

void ReportDocument::clear()
{
    title.clear();
    description.clear();
    variables.clear();
    pages.clear();
}

ReportPage *ReportDocument::addPage(const QString &pageName)
{
    pages.push_back(std::make_unique<ReportPage>());
    ReportPage *p = pages.back().get();
    // The default name uses the count after adding, so the first page of an empty document is
    // Page1.
    p->name = pageName.isEmpty() ? QStringLiteral("Page%1").arg(pages.size()) : pageName;
    return p;
}

ReportObject *ReportDocument::findObject(const QString &objectName) const
{
    // Unnamed objects are never found, although their empty names would compare equal.
    if (objectName.isEmpty())
        return nullptr;
    for (const auto &p : pages) {
        for (const auto &b : p->bands) {
            for (const auto &o : b->objects) {
                if (o->name.compare(objectName, Qt::CaseInsensitive) == 0)
                    return o.get();
            }
        }
    }
    return nullptr;
}

TextObject *ReportDocument::findText(const QString &objectName) const
{
    ReportObject *o = findObject(objectName);
    // The kind is checked before the static_cast, so a line or picture of that name gives nullptr.
    return o && o->kind() == ReportObject::Kind::Text ? static_cast<TextObject *>(o) : nullptr;
}

ReportBand *ReportDocument::findBand(const QString &bandName) const
{
    for (const auto &p : pages) {
        if (ReportBand *b = p->findBand(bandName))
            return b;
    }
    return nullptr;
}

QStringList ReportDocument::dataSetNames() const
{
    QStringList names;
    for (const auto &p : pages) {
        for (const auto &b : p->bands) {
            // Only data bands count; repeats are dropped by an exact, case-sensitive comparison,
            // the way data sources match user names.
            if (b->isDataBand() && !b->dataSet.isEmpty() && !names.contains(b->dataSet))
                names.append(b->dataSet);
        }
    }
    return names;
}

} // namespace kx
