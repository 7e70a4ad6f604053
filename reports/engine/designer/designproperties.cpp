/*
 * Builds the designer's table of editable properties and the checks run on values before they are
 * applied. Each PropertyDef carries an id, label, group and type, plus lambdas: applies tests a
 * PropertyTarget (a variant holding a report, page, band or object pointer), and get and set read
 * and write one field of it. The table is built once by buildProperties on the first call to
 * designProperties; all lookups return pointers into that static list. propertiesOf and
 * commonProperties filter it by applies, the snapshot functions save and restore values in table
 * order, and checkPropertyValue validates a value for one property and target, returning a message
 * or an empty string.
 */
#include "reports/engine/designer/designproperties.h"

#include "reports/engine/designer/designdocument.h"
#include "reports/engine/designer/expressioncheck.h"

#include <QImage>
#include <QRegularExpression>

namespace kx {

namespace {

// Yields the object only when the variant holds a ReportObject pointer; report, page and band
// targets give null, which the applies lambdas use as their test.
ReportObject *objectOf(const PropertyTarget &t)
{
    const auto *o = std::get_if<ReportObject *>(&t);
    return o ? *o : nullptr;
}
// Checks kind() before the static_cast, so asking for a TextObject when the target is a line gives
// null instead of a mistyped pointer.
template<class T> T *objectAs(const PropertyTarget &t, ReportObject::Kind kind)
{
    ReportObject *o = objectOf(t);
    return o && o->kind() == kind ? static_cast<T *>(o) : nullptr;
}
TextObject *textOf(const PropertyTarget &t)
{
    return objectAs<TextObject>(t, ReportObject::Kind::Text);
}
LineObject *lineOf(const PropertyTarget &t)
{
    return objectAs<LineObject>(t, ReportObject::Kind::Line);
}
RectObject *rectOf(const PropertyTarget &t)
{
    return objectAs<RectObject>(t, ReportObject::Kind::Rect);
}
PictureObject *pictureOf(const PropertyTarget &t)
{
    return objectAs<PictureObject>(t, ReportObject::Kind::Picture);
}
// Same pattern as objectOf for band targets; pageOf and reportOf below do the same for pages and
// the report.
ReportBand *bandOf(const PropertyTarget &t)
{
    const auto *b = std::get_if<ReportBand *>(&t);
    return b ? *b : nullptr;
}
ReportPage *pageOf(const PropertyTarget &t)
{
    const auto *p = std::get_if<ReportPage *>(&t);
    return p ? *p : nullptr;
}
ReportDocument *reportOf(const PropertyTarget &t)
{
    const auto *r = std::get_if<ReportDocument *>(&t);
    return r ? *r : nullptr;
}
// Only text and picture objects carry a FrameStyle, so lines and rectangles give null and the
// frame properties do not apply to them.
FrameStyle *frameOf(const PropertyTarget &t)
{
    if (TextObject *text = textOf(t))
        return &text->frame;
    if (PictureObject *p = pictureOf(t))
        return &p->frame;
    return nullptr;
}

// Order matters: index i here matches flags[i] in alignFlag and the fixed indices in alignName.
// The same holds for kVAlign.
const QStringList kAlign = {QStringLiteral("Left"), QStringLiteral("Center"),
                            QStringLiteral("Right"), QStringLiteral("Justify")};
const QStringList kVAlign
    = {QStringLiteral("Top"), QStringLiteral("Middle"), QStringLiteral("Bottom")};
// The paper setter passes each name to setPaper; when setPaper rejects a name it is stored as
// given and the current size is kept.
const QStringList kPapers
    = {QStringLiteral("A3"),    QStringLiteral("A4"),     QStringLiteral("A5"),
       QStringLiteral("B5"),    QStringLiteral("Letter"), QStringLiteral("Legal"),
       QStringLiteral("Custom")};
// Index 0 maps to landscape == false and index 1 to landscape == true.
const QStringList kOrientations = {QStringLiteral("Portrait"), QStringLiteral("Landscape")};

// The first matching flag wins, tested in the order HCenter, Right, Justify; an alignment with
// none of them, such as AlignLeft or no horizontal flag at all, reads as "Left".
QString alignName(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return kAlign.at(1);
    if (a & Qt::AlignRight)
        return kAlign.at(2);
    if (a & Qt::AlignJustify)
        return kAlign.at(3);
    return kAlign.at(0);
}
// An unknown name gives index -1, which is clamped to 0, so for example "Centre" becomes AlignLeft
// rather than reading outside the array.
Qt::Alignment alignFlag(const QString &name)
{
    static const Qt::Alignment flags[]
        = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    const qsizetype i = kAlign.indexOf(name);
    return flags[i < 0 ? 0 : i];
}
// The same scheme for the vertical part: VCenter, then Bottom; anything else reads as "Top".
QString valignName(Qt::Alignment a)
{
    if (a & Qt::AlignVCenter)
        return kVAlign.at(1);
    if (a & Qt::AlignBottom)
        return kVAlign.at(2);
    return kVAlign.at(0);
}
// Unknown names fall back to AlignTop through the same clamp to index 0.
Qt::Alignment valignFlag(const QString &name)
{
    static const Qt::Alignment flags[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const qsizetype i = kVAlign.indexOf(name);
    return flags[i < 0 ? 0 : i];
}

// A page's paper is "Custom" as soon as its size differs from the named paper's.
void keepPaperHonest(ReportPage &p)
{
    // A page already marked Custom is left alone; it never goes back to a named paper through this
    // function.
    if (p.paper == QLatin1String("Custom"))
        return;
    // A fresh page is used only to look up the named paper's size. If setPaper does not know the
    // name, or either stored dimension differs from the looked-up one, the page becomes Custom;
    // for example, editing a named page's width to a value setPaper does not give for that name
    // demotes it.
    ReportPage known;
    if (!known.setPaper(p.paper) || !qFuzzyCompare(known.paperWidth, p.paperWidth)
        || !qFuzzyCompare(known.paperHeight, p.paperHeight))
        p.paper = QStringLiteral("Custom");
}

bool isObject(const PropertyTarget &t)
{
    return objectOf(t) != nullptr;
}

// Collects PropertyDefs for buildProperties. The group field is sticky: each add stamps whatever
// group is current, so a section sets group before its first add.
class Builder
{
public:
    QList<PropertyDef> list;
    QString group;

    // Returns a reference to the element just appended. Callers only use it until the next add,
    // since a later append may reallocate the list and leave the reference dangling.
    PropertyDef &add(const char *id, const char *label, PropertyType type)
    {
        PropertyDef d;
        d.id = QLatin1String(id);
        d.label = QLatin1String(label);
        d.group = group;
        d.type = type;
        list.append(d);
        return list.last();
    }
    // A Number property shown in millimetres with the given lower bound; the upper bound is
    // whatever PropertyDef has by default unless a caller sets it.
    PropertyDef &length(const char *id, const char *label, double minimum = 0)
    {
        PropertyDef &d = add(id, label, PropertyType::Number);
        d.minimum = minimum;
        d.suffix = QStringLiteral(" mm");
        return d;
    }
};

// Table order is significant: propertiesOf, the property lists and the snapshots all follow it,
// and restorePropertySnapshot depends on the same order at save and restore time.
QList<PropertyDef> buildProperties()
{
    Builder b;

    // ---- report
    b.group = QStringLiteral("Report");
    {
        PropertyDef &d = b.add("report.title", "Title", PropertyType::Text);
        d.bannedBy = DesignerBan::ReportOptions;
        d.applies = [](const PropertyTarget &t) {
            return reportOf(t) != nullptr;
        };
        // get and set dereference the target without a null test; they rely on the caller having
        // checked applies first. Every other property below follows the same rule.
        d.get = [](const PropertyTarget &t) {
            return QVariant(reportOf(t)->title);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            reportOf(t)->title = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("report.description", "Description", PropertyType::MultiLine);
        d.bannedBy = DesignerBan::ReportOptions;
        d.applies = [](const PropertyTarget &t) {
            return reportOf(t) != nullptr;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(reportOf(t)->description);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            reportOf(t)->description = v.toString();
        };
    }

    // ---- page
    b.group = QStringLiteral("Page");
    // One predicate shared by all page properties.
    auto page = [](const PropertyTarget &t) {
        return pageOf(t) != nullptr;
    };
    {
        PropertyDef &d = b.add("page.name", "Name", PropertyType::Text);
        d.bannedBy = DesignerBan::PageOptions;
        d.applies = page;
        d.get = [](const PropertyTarget &t) {
            return QVariant(pageOf(t)->name);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pageOf(t)->name = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("page.paper", "Paper", PropertyType::Choice);
        d.choices = kPapers;
        d.bannedBy = DesignerBan::PageOptions;
        d.applies = page;
        d.get = [](const PropertyTarget &t) {
            return QVariant(pageOf(t)->paper);
        };
        // A name setPaper rejects is still stored, so the paper name changes while width and
        // height stay as they were.
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            if (!pageOf(t)->setPaper(v.toString()))
                pageOf(t)->paper = v.toString();
        };
    }
    {
        // The 10 mm minimum matches the floor that checkPropertyValue enforces on the probe page.
        PropertyDef &d = b.length("page.width", "Paper width", 10);
        d.bannedBy = DesignerBan::PageOptions;
        d.applies = page;
        d.get = [](const PropertyTarget &t) {
            return QVariant(pageOf(t)->paperWidth);
        };
        // After the width changes, keepPaperHonest demotes a named paper to Custom when the size
        // no longer matches it; the height setter does the same.
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pageOf(t)->paperWidth = v.toDouble();
            keepPaperHonest(*pageOf(t));
        };
    }
    {
        PropertyDef &d = b.length("page.height", "Paper height", 10);
        d.bannedBy = DesignerBan::PageOptions;
        d.applies = page;
        d.get = [](const PropertyTarget &t) {
            return QVariant(pageOf(t)->paperHeight);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pageOf(t)->paperHeight = v.toDouble();
            keepPaperHonest(*pageOf(t));
        };
    }
    {
        PropertyDef &d = b.add("page.orientation", "Orientation", PropertyType::Choice);
        d.choices = kOrientations;
        d.bannedBy = DesignerBan::PageOptions;
        d.applies = page;
        d.get = [](const PropertyTarget &t) {
            return QVariant(kOrientations.at(pageOf(t)->landscape ? 1 : 0));
        };
        // Any string other than "Landscape" gives portrait.
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pageOf(t)->landscape = v.toString() == kOrientations.at(1);
        };
    }
    // side 0 to 3 stands for left, top, right and bottom; the array in get and the switch in set
    // both rely on this numbering and must stay in step.
    const struct
    {
        const char *id;
        const char *label;
        int side;
    } margins[] = {{"page.marginLeft", "Left margin", 0},
                   {"page.marginTop", "Top margin", 1},
                   {"page.marginRight", "Right margin", 2},
                   {"page.marginBottom", "Bottom margin", 3}};
    for (const auto &m : margins) {
        PropertyDef &d = b.length(m.id, m.label);
        d.bannedBy = DesignerBan::PageOptions;
        d.applies = page;
        // side is copied into a local so the lambdas capture an int by value; m refers into this
        // local array, which no longer exists when the lambdas run.
        const int side = m.side;
        d.get = [side](const PropertyTarget &t) {
            const QMarginsF mg = pageOf(t)->margins;
            const double v[] = {mg.left(), mg.top(), mg.right(), mg.bottom()};
            return QVariant(v[side]);
        };
        // Works on a reference to the page's margins so only one side changes and the other three
        // keep their values.
        d.set = [side](const PropertyTarget &t, const QVariant &v) {
            QMarginsF &mg = pageOf(t)->margins;
            const double x = v.toDouble();
            switch (side) {
            case 0:
                mg.setLeft(x);
                break;
            case 1:
                mg.setTop(x);
                break;
            case 2:
                mg.setRight(x);
                break;
            default:
                mg.setBottom(x);
                break;
            }
        };
    }

    // ---- band
    b.group = QStringLiteral("Band");
    auto band = [](const PropertyTarget &t) {
        return bandOf(t) != nullptr;
    };
    {
        PropertyDef &d = b.add("band.name", "Name", PropertyType::Text);
        d.applies = band;
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->name);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->name = v.toString();
        };
    }
    {
        PropertyDef &d = b.length("band.height", "Height");
        d.applies = band;
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->height);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->height = v.toDouble();
        };
    }
    {
        PropertyDef &d = b.add("band.dataSet", "Data set", PropertyType::DataSet);
        d.bannedBy = DesignerBan::ReportData;
        // Only data bands, as isDataBand decides, get a data set.
        d.applies = [](const PropertyTarget &t) {
            return bandOf(t) && bandOf(t)->isDataBand();
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->dataSet);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->dataSet = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("band.condition", "Condition", PropertyType::Expression);
        d.bannedBy = DesignerBan::ReportData;
        // Only group headers have a condition; band.keepTogether below uses the same test.
        d.applies = [](const PropertyTarget &t) {
            return bandOf(t) && bandOf(t)->type == BandType::GroupHeader;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->condition);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->condition = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("band.keepTogether", "Keep group together", PropertyType::Bool);
        d.applies = [](const PropertyTarget &t) {
            return bandOf(t) && bandOf(t)->type == BandType::GroupHeader;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->keepTogether);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->keepTogether = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("band.stretch", "Stretch", PropertyType::Bool);
        d.applies = band;
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->stretch);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->stretch = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("band.pageBreakBefore", "New page before", PropertyType::Bool);
        d.applies = band;
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->pageBreakBefore);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->pageBreakBefore = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("band.pageBreakAfter", "New page after", PropertyType::Bool);
        d.applies = band;
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->pageBreakAfter);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->pageBreakAfter = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("band.printOnFirstPage", "On first page", PropertyType::Bool);
        // Applies only to page headers, and the next property only to page footers.
        d.applies = [](const PropertyTarget &t) {
            return bandOf(t) && bandOf(t)->type == BandType::PageHeader;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->printOnFirstPage);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->printOnFirstPage = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("band.printOnLastPage", "On last page", PropertyType::Bool);
        d.applies = [](const PropertyTarget &t) {
            return bandOf(t) && bandOf(t)->type == BandType::PageFooter;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(bandOf(t)->printOnLastPage);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            bandOf(t)->printOnLastPage = v.toBool();
        };
    }

    // ---- object: name and geometry
    b.group = QStringLiteral("Object");
    {
        PropertyDef &d = b.add("object.name", "Name", PropertyType::Text);
        d.applies = isObject;
        d.get = [](const PropertyTarget &t) {
            return QVariant(objectOf(t)->name);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            objectOf(t)->name = v.toString();
        };
    }
    // Parts 0 and 1 are the position, which may go down to -10000 mm so an object can sit left of
    // or above its band's origin; parts 2 and 3 are the size, which cannot be negative.
    const struct
    {
        const char *id;
        const char *label;
        int part;
    } geometry[] = {{"object.x", "Left", 0},
                    {"object.y", "Top", 1},
                    {"object.width", "Width", 2},
                    {"object.height", "Height", 3}};
    for (const auto &g : geometry) {
        PropertyDef &d = b.length(g.id, g.label, g.part < 2 ? -10000 : 0);
        d.applies = isObject;
        const int part = g.part;
        d.get = [part](const PropertyTarget &t) {
            const QRectF r = objectOf(t)->geometry;
            const double v[] = {r.x(), r.y(), r.width(), r.height()};
            return QVariant(v[part]);
        };
        // moveLeft and moveTop keep the size while setWidth and setHeight keep the top-left
        // corner. For example, r = (5, 5, 20, 10) with x set to 8 gives (8, 5, 20, 10), not a
        // narrower rectangle.
        d.set = [part](const PropertyTarget &t, const QVariant &v) {
            QRectF &r = objectOf(t)->geometry;
            const double x = v.toDouble();
            switch (part) {
            case 0:
                r.moveLeft(x);
                break;
            case 1:
                r.moveTop(x);
                break;
            case 2:
                r.setWidth(x);
                break;
            default:
                r.setHeight(x);
                break;
            }
        };
    }
    {
        PropertyDef &d = b.add("object.toBandBottom", "Grow with band", PropertyType::Bool);
        d.applies = isObject;
        d.get = [](const PropertyTarget &t) {
            return QVariant(objectOf(t)->toBandBottom);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            objectOf(t)->toBandBottom = v.toBool();
        };
    }

    // ---- text and data binding
    b.group = QStringLiteral("Data");
    auto text = [](const PropertyTarget &t) {
        return textOf(t) != nullptr;
    };
    {
        PropertyDef &d = b.add("text.text", "Text", PropertyType::ReportText);
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t)->text);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->text = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("text.dataField", "Data field", PropertyType::DataField);
        // Derived from the text rather than stored: the snapshot functions skip it, since
        // restoring text already restores it.
        d.derived = true;
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            // Non-empty only when the whole text is one bracketed field reference; any other text
            // reads as no field.
            return QVariant(singleFieldOfText(textOf(t)->text));
        };
        // An empty field clears the text; otherwise, for example, Orders."Total" becomes
        // [Orders."Total"], which singleFieldOfText reads back as the same field.
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            const QString field = v.toString();
            textOf(t)->text
                = field.isEmpty() ? QString() : QLatin1Char('[') + field + QLatin1Char(']');
        };
    }
    {
        PropertyDef &d = b.add("text.displayFormat", "Display format", PropertyType::Text);
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t)->displayFormat);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->displayFormat = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("text.expressions", "Expressions", PropertyType::Bool);
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t)->expressions);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->expressions = v.toBool();
        };
    }
    {
        // A picture's data field is checked as an expression, unlike a text object's, which is
        // checked as a field.
        PropertyDef &d = b.add("picture.field", "Data field", PropertyType::Expression);
        d.applies = [](const PropertyTarget &t) {
            return pictureOf(t) != nullptr;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(pictureOf(t)->field);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pictureOf(t)->field = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("picture.image", "Picture", PropertyType::Image);
        d.applies = [](const PropertyTarget &t) {
            return pictureOf(t) != nullptr;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(pictureOf(t)->imageData);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pictureOf(t)->imageData = v.toByteArray();
        };
    }
    {
        PropertyDef &d = b.add("picture.keepAspect", "Keep aspect", PropertyType::Bool);
        d.applies = [](const PropertyTarget &t) {
            return pictureOf(t) != nullptr;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(pictureOf(t)->keepAspect);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pictureOf(t)->keepAspect = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("picture.center", "Center", PropertyType::Bool);
        d.applies = [](const PropertyTarget &t) {
            return pictureOf(t) != nullptr;
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(pictureOf(t)->center);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            pictureOf(t)->center = v.toBool();
        };
    }

    // ---- font and layout of text
    b.group = QStringLiteral("Font");
    {
        PropertyDef &d = b.add("font.family", "Family", PropertyType::FontFamily);
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t)->font.family);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->font.family = v.toString();
        };
    }
    {
        PropertyDef &d = b.add("font.size", "Size", PropertyType::Number);
        d.minimum = 1;
        d.maximum = 500;
        d.suffix = QStringLiteral(" pt");
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t)->font.size);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->font.size = v.toDouble();
        };
    }
    // Member pointers let one loop build bold, italic and underline; the member is copied to a
    // local so each lambda holds its own pointer rather than a reference into this local array.
    const struct
    {
        const char *id;
        const char *label;
        bool FontStyle::*member;
    } styles[] = {{"font.bold", "Bold", &FontStyle::bold},
                  {"font.italic", "Italic", &FontStyle::italic},
                  {"font.underline", "Underline", &FontStyle::underline}};
    for (const auto &s : styles) {
        PropertyDef &d = b.add(s.id, s.label, PropertyType::Bool);
        d.applies = text;
        bool FontStyle::*member = s.member;
        d.get = [member](const PropertyTarget &t) {
            return QVariant(textOf(t)->font.*member);
        };
        d.set = [member](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->font.*member = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("object.color", "Colour", PropertyType::Color);
        // Text, line and rectangle objects each keep their own colour. get and set test text, then
        // line, and otherwise take the rectangle, which applies guarantees is there.
        d.applies = [](const PropertyTarget &t) {
            return textOf(t) || lineOf(t) || rectOf(t);
        };
        d.get = [](const PropertyTarget &t) {
            if (TextObject *x = textOf(t))
                return QVariant(x->color);
            if (LineObject *l = lineOf(t))
                return QVariant(l->color);
            return QVariant(rectOf(t)->color);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            const QColor c = v.value<QColor>();
            if (TextObject *x = textOf(t))
                x->color = c;
            else if (LineObject *l = lineOf(t))
                l->color = c;
            else
                rectOf(t)->color = c;
        };
    }
    {
        PropertyDef &d = b.add("text.align", "Alignment", PropertyType::Choice);
        d.choices = kAlign;
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(alignName(textOf(t)->alignment));
        };
        // Rebuilds the alignment from the new horizontal flag and the current vertical one read
        // back through valignName and valignFlag, so the vertical part survives as one of Top,
        // VCenter or Bottom and any other flags are dropped. The vertical setter below does the
        // mirror image.
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            TextObject *x = textOf(t);
            x->alignment = alignFlag(v.toString()) | valignFlag(valignName(x->alignment));
        };
    }
    {
        PropertyDef &d = b.add("text.valign", "Vertical alignment", PropertyType::Choice);
        d.choices = kVAlign;
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(valignName(textOf(t)->alignment));
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            TextObject *x = textOf(t);
            x->alignment = alignFlag(alignName(x->alignment)) | valignFlag(v.toString());
        };
    }
    {
        PropertyDef &d = b.add("text.wordWrap", "Word wrap", PropertyType::Bool);
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t)->wordWrap);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->wordWrap = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("text.stretch", "Stretch", PropertyType::Bool);
        d.applies = text;
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t)->stretch);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            textOf(t)->stretch = v.toBool();
        };
    }

    // ---- lines and outlines
    b.group = QStringLiteral("Line");
    {
        PropertyDef &d = b.add("object.penWidth", "Line width", PropertyType::Number);
        d.maximum = 20;
        d.suffix = QStringLiteral(" mm");
        // Lines and rectangles each keep their own pen width; get and set pick the line when there
        // is one, and otherwise the rectangle.
        d.applies = [](const PropertyTarget &t) {
            return lineOf(t) || rectOf(t);
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(lineOf(t) ? lineOf(t)->penWidth : rectOf(t)->penWidth);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            if (LineObject *l = lineOf(t))
                l->penWidth = v.toDouble();
            else
                rectOf(t)->penWidth = v.toDouble();
        };
    }

    // ---- frame
    b.group = QStringLiteral("Frame");
    // True for text and picture objects, the only ones frameOf gives a frame for.
    auto framed = [](const PropertyTarget &t) {
        return frameOf(t) != nullptr;
    };
    const struct
    {
        const char *id;
        const char *label;
        bool FrameStyle::*member;
    } sides[] = {{"frame.left", "Left side", &FrameStyle::left},
                 {"frame.top", "Top side", &FrameStyle::top},
                 {"frame.right", "Right side", &FrameStyle::right},
                 {"frame.bottom", "Bottom side", &FrameStyle::bottom}};
    for (const auto &s : sides) {
        PropertyDef &d = b.add(s.id, s.label, PropertyType::Bool);
        d.applies = framed;
        // Copied to a local for capture for the same reason as in the font loop.
        bool FrameStyle::*member = s.member;
        d.get = [member](const PropertyTarget &t) {
            return QVariant(frameOf(t)->*member);
        };
        d.set = [member](const PropertyTarget &t, const QVariant &v) {
            frameOf(t)->*member = v.toBool();
        };
    }
    {
        PropertyDef &d = b.add("frame.width", "Frame width", PropertyType::Number);
        d.maximum = 20;
        d.suffix = QStringLiteral(" mm");
        d.applies = framed;
        d.get = [](const PropertyTarget &t) {
            return QVariant(frameOf(t)->width);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            frameOf(t)->width = v.toDouble();
        };
    }
    {
        PropertyDef &d = b.add("frame.color", "Frame colour", PropertyType::Color);
        d.applies = framed;
        d.get = [](const PropertyTarget &t) {
            return QVariant(frameOf(t)->color);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            frameOf(t)->color = v.value<QColor>();
        };
    }

    // ---- fill
    b.group = QStringLiteral("Fill");
    {
        PropertyDef &d = b.add("object.fill", "Fill", PropertyType::OptionalColor);
        // Only text and rectangle objects have a fill; get and set take the text object when there
        // is one, and otherwise the rectangle.
        d.applies = [](const PropertyTarget &t) {
            return textOf(t) || rectOf(t);
        };
        d.get = [](const PropertyTarget &t) {
            return QVariant(textOf(t) ? textOf(t)->fill : rectOf(t)->fill);
        };
        d.set = [](const PropertyTarget &t, const QVariant &v) {
            const QColor c = v.value<QColor>();
            if (TextObject *x = textOf(t))
                x->fill = c;
            else
                rectOf(t)->fill = c;
        };
    }
    return b.list;
}

} // namespace

// Built on the first call and kept for the life of the program; the pointers handed out by
// findDesignProperty, propertiesOf and commonProperties point into this list.
const QList<PropertyDef> &designProperties()
{
    static const QList<PropertyDef> list = buildProperties();
    return list;
}

// Linear search by id; an unknown id gives null.
const PropertyDef *findDesignProperty(const QString &id)
{
    for (const PropertyDef &d : designProperties()) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

QList<const PropertyDef *> propertiesOf(const PropertyTarget &target)
{
    QList<const PropertyDef *> result;
    for (const PropertyDef &d : designProperties()) {
        if (d.applies(target))
            result.append(&d);
    }
    return result;
}

// Keeps a property only if it applies to every target; an empty selection gives an empty list. For
// example, a text object with a line keeps object.color, which both have, but loses the font
// properties, which only text has.
QList<const PropertyDef *> commonProperties(const QList<PropertyTarget> &targets)
{
    QList<const PropertyDef *> result;
    if (targets.isEmpty())
        return result;
    for (const PropertyDef &d : designProperties()) {
        // With several targets selected, the name properties are left out, since
        // checkPropertyValue rejects a name already in use and one name cannot be given to all of
        // them.
        if (targets.size() > 1
            && (d.id == QLatin1String("object.name") || d.id == QLatin1String("band.name")
                || d.id == QLatin1String("page.name")))
            continue;
        // Once all is false, && short-circuits, so applies is not called on the remaining targets.
        bool all = true;
        for (const PropertyTarget &t : targets)
            all = all && d.applies(t);
        if (all)
            result.append(&d);
    }
    return result;
}

// Values come in propertiesOf order, with derived properties skipped, so the list is only
// meaningful with the same kind of target.
QVariantList propertySnapshot(const PropertyTarget &target)
{
    QVariantList values;
    for (const PropertyDef *d : propertiesOf(target)) {
        if (!d->derived)
            values.append(d->get(target));
    }
    return values;
}

// Values are matched by position, so they must be restored onto a target of the same kind as the
// one captured, or they land on the wrong properties. A short list stops early and extra values
// are ignored.
void restorePropertySnapshot(const PropertyTarget &target, const QVariantList &values)
{
    qsizetype i = 0;
    for (const PropertyDef *d : propertiesOf(target)) {
        if (d->derived)
            continue;
        if (i >= values.size())
            break;
        d->set(target, values.at(i++));
    }
}

// A band is its own host; an object's host is the band the document places it in; pages and the
// report have none and give null.
const ReportBand *hostBandOf(const DesignDocument &doc, const PropertyTarget &target)
{
    if (ReportBand *b = bandOf(target))
        return b;
    if (ReportObject *o = objectOf(target))
        return doc.bandOf(o);
    return nullptr;
}

// Returns an empty string when value may be applied to target through property, and otherwise a
// message for the user. Names, page values, number ranges, expressions, report text, data sets and
// images are checked in that order.
QString checkPropertyValue(const DesignDocument &doc,
                           const PropertyTarget &target,
                           const PropertyDef &property,
                           const QVariant &value)
{
    const QString id = property.id;
    if (id == QLatin1String("object.name") || id == QLatin1String("band.name")) {
        const QString name = value.toString();
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // A band must have a name; an object may be unnamed, and an empty object name skips the
        // format and uniqueness checks.
        if (id == QLatin1String("band.name") && name.isEmpty())
            return QStringLiteral("A band needs a name.");
        if (!name.isEmpty() && !identifier.match(name).hasMatch())
            return QStringLiteral("\"%1\" is not a valid name: use letters, digits and "
                                  "underscores, starting with a letter.")
                .arg(name);
        // The target itself, as an untyped pointer, is passed along with the name so that
        // nameTaken can tell the target apart from the report's other objects and bands.
        const void *self = objectOf(target) ? static_cast<const void *>(objectOf(target))
                                            : static_cast<const void *>(bandOf(target));
        if (doc.nameTaken(name, self))
            return QStringLiteral("The name \"%1\" is already used in this report.").arg(name);
        return QString();
    }
    // Page values are judged by applying them to a probe copy of the page's paper, size,
    // orientation and margins, so the real page is not touched. The name is not copied, so
    // page.name passes as long as the current page does.
    if (ReportPage *p = pageOf(target)) {
        // The paper name is tested first on a separate fresh page; only names setPaper accepts get
        // through.
        if (id == QLatin1String("page.paper")) {
            ReportPage probe;
            if (!probe.setPaper(value.toString()))
                return QStringLiteral("Unknown paper \"%1\".").arg(value.toString());
        }
        ReportPage probe;
        probe.paper = p->paper;
        probe.paperWidth = p->paperWidth;
        probe.paperHeight = p->paperHeight;
        probe.landscape = p->landscape;
        probe.margins = p->margins;
        property.set(PropertyTarget(&probe), value);
        // The 10 mm floor matches the minimum on the paper width and height properties.
        if (probe.paperWidth < 10 || probe.paperHeight < 10)
            return QStringLiteral("The paper is too small.");
        // Rejects margins that leave the probe's printable rectangle with no width or no height.
        if (probe.printable().width() <= 0 || probe.printable().height() <= 0)
            return QStringLiteral("The margins leave no room on the page.");
        return QString();
    }
    // Page numbers never reach here because the page branch has already returned. The range is
    // inclusive at both ends.
    if (property.type == PropertyType::Number) {
        const double v = value.toDouble();
        if (v < property.minimum || v > property.maximum)
            return QStringLiteral("%1 must lie between %2 and %3.")
                .arg(property.label)
                .arg(property.minimum)
                .arg(property.maximum);
    }
    // The host band is passed to the expression checks; it is null for targets that are neither a
    // band nor an object.
    const ReportBand *host = hostBandOf(doc, target);
    if (property.type == PropertyType::Expression || property.type == PropertyType::DataField)
        return checkExpression(doc.report(), doc.dataSources(), value.toString(), host);
    if (property.type == PropertyType::ReportText) {
        const TextObject *t = textOf(target);
        // With expressions switched off, the text is printed as given and is not checked. A
        // non-text target still goes through the report text check.
        if (t && !t->expressions)
            return QString();
        return checkReportText(doc.report(), doc.dataSources(), value.toString(), host);
    }
    // An empty name means no data set. A name with no matching source is still allowed when it is
    // the band's current data set, so an existing setting can be kept. bandOf is safe here because
    // only data bands have this property.
    if (property.type == PropertyType::DataSet) {
        const QString name = value.toString();
        if (!name.isEmpty() && !doc.dataSource(name) && name != bandOf(target)->dataSet)
            return QStringLiteral("There is no data set \"%1\".").arg(name);
    }
    // An empty byte array clears the picture; anything else must decode with QImage::fromData.
    if (property.type == PropertyType::Image && !value.toByteArray().isEmpty()
        && QImage::fromData(value.toByteArray()).isNull())
        return QStringLiteral("The file is not a picture.");
    return QString();
}

// Matches a text that is exactly one [dataSet."alias"] reference, with optional spaces around each
// part. The data set name starts with a letter, underscore or $, and its lazy match lets the
// trailing \s* drop spaces before the dot. For example, [ Orders . "Total" ] gives Orders."Total",
// while Sum: [Orders."Total"] gives an empty string.
QString singleFieldOfText(const QString &text)
{
    static const QRegularExpression field(
        QStringLiteral("^\\[\\s*([A-Za-z_$][\\w$ ]*?)\\s*\\.\\s*\"([^\"]*)\"\\s*\\]$"));
    const QRegularExpressionMatch m = field.match(text);
    if (!m.hasMatch())
        return QString();
    return fieldExpression(m.captured(1), m.captured(2));
}

// Builds the dataSet."alias" form, for example Orders and Total give Orders."Total";
// singleFieldOfText returns field references in this form.
QString fieldExpression(const QString &dataSet, const QString &alias)
{
    return dataSet + QStringLiteral(".\"") + alias + QLatin1Char('"');
}

// Builds the heading for a target: "Report", "name (Page)", "name (band title)", or an object's
// name, or "unnamed", followed by its kind.
QString targetTitle(const PropertyTarget &target)
{
    if (reportOf(target))
        return QStringLiteral("Report");
    if (ReportPage *p = pageOf(target))
        return QStringLiteral("%1 (Page)").arg(p->name);
    if (ReportBand *b = bandOf(target))
        return QStringLiteral("%1 (%2)").arg(b->name, DesignDocument::bandTitle(b->type));
    ReportObject *o = objectOf(target);
    // Indexed by the integer value of kind(), so it relies on Kind listing Text, Line, Rect and
    // Picture in that order, starting from zero.
    static const char *const kinds[] = {"Text", "Line", "Rectangle", "Picture"};
    return QStringLiteral("%1 (%2)").arg(o->name.isEmpty() ? QStringLiteral("unnamed") : o->name,
                                         QLatin1String(kinds[static_cast<int>(o->kind())]));
}

} // namespace kx
