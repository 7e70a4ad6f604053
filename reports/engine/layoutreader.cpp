// Reading layouts in our XML format; the format is described in layoutwriter.cpp. The reader is
// strict: an element or attribute it does not know, a value it cannot read or a format version
// above ours is an error that names the line.

#include "reports/engine/gzip.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reporterror.h"

#include <QXmlStreamReader>

#include <cmath>

namespace kx {

namespace {

// The root element name; read rejects data whose first element has any other name.
const QString kRoot = QStringLiteral("kxreport");

// Each read method starts on its element's start tag and returns after consuming the matching end
// tag, so the caller's nextChild loop continues with the next sibling. The first problem throws a
// ReportError, and nothing is skipped or repaired.
class Reader
{
public:
    explicit Reader(const QByteArray &xml)
        : m_xml(xml)
    { }

    void read(ReportDocument &doc)
    {
        // Skips the XML declaration, comments and whitespace before the first element.
        while (!m_xml.atEnd() && !m_xml.isStartElement())
            m_xml.readNext();
        if (m_xml.hasError() || !m_xml.isStartElement() || m_xml.name() != kRoot)
            throw ReportError(QStringLiteral("The data is not a Kx report layout."));
        // Attributes are checked before any is read, so an unknown attribute fails before its
        // value is used.
        checkAttributes({"formatVersion", "title"});
        const QString version = attribute("formatVersion");
        bool ok = false;
        const int v = version.toInt(&ok);
        // A missing version reads as an empty string, and toInt fails on it; "0" and "abc" are
        // rejected as well.
        if (!ok || v < 1)
            fail(QStringLiteral("the layout has no valid format version"));
        // A version newer than supported gets its own message without a line number, telling the
        // user which formats this build reads.
        if (v > ReportDocument::FormatVersion)
            throw ReportError(
                QStringLiteral("The report layout was written in format %1 by a newer "
                               "version of the program; this version reads format "
                               "%2 and older.")
                    .arg(v)
                    .arg(ReportDocument::FormatVersion));
        doc.title = attribute("title");
        // Root children may come in any order and repeat; variables and pages are appended in
        // document order.
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("description")) {
                checkAttributes({});
                doc.description = readText();
            } else if (name == QLatin1String("variable")) {
                checkAttributes({"name"});
                ReportVariable var;
                var.name = required("name");
                var.expression = readText();
                doc.variables.append(var);
            } else if (name == QLatin1String("page")) {
                // The page is appended first and then filled in place through the document's own
                // pointer.
                doc.pages.push_back(std::make_unique<ReportPage>());
                readPage(*doc.pages.back());
            } else {
                unknownElement();
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        // Steps past the root's end tag; after it only comments and whitespace may follow, and any
        // further element fails.
        m_xml.readNext();
        while (!m_xml.atEnd()) {
            if (m_xml.isStartElement())
                fail(QStringLiteral("content after the end of the layout"));
            m_xml.readNext();
        }
        if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(m_xml.errorString());
    }

private:
    // Every reading error goes through here with the reader's current line number; it never
    // returns, so callers need no value after it.
    [[noreturn]] void fail(const QString &what)
    {
        throw ReportError(QStringLiteral("The report layout cannot be read (line %1): %2.")
                              .arg(m_xml.lineNumber())
                              .arg(what));
    }

    void unknownElement()
    {
        fail(QStringLiteral("unknown element <%1>").arg(m_xml.name().toString()));
    }

    // Moves to the next child element of the current one; false at its end tag.
    bool nextChild()
    {
        // Comments and processing instructions are skipped; text that is not whitespace fails, and
        // the message shows its first 40 characters.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                fail(
                    QStringLiteral("unexpected text \"%1\"").arg(m_xml.text().toString().left(40)));
        }
        // The loop only leaves at the end of the data, meaning an end tag is missing.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        fail(QStringLiteral("the layout ends too early"));
    }

    QString readText()
    {
        // A child element inside a text-only element becomes a reader error and so a fail; the
        // reader is left on the element's end tag.
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return text;
    }

    // Names are compared case-sensitively against the list; an empty list allows no attributes at
    // all.
    void checkAttributes(std::initializer_list<const char *> allowed)
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            bool known = false;
            for (const char *n : allowed)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("unknown attribute \"%1\" of <%2>")
                         .arg(a.name().toString(), m_xml.name().toString()));
        }
    }

    bool has(const char *name) const
    {
        return m_xml.attributes().hasAttribute(QLatin1String(name));
    }
    // An absent attribute gives an empty string, which fields such as name, dataSet, condition,
    // format and field keep as they are.
    QString attribute(const char *name) const
    {
        return m_xml.attributes().value(QLatin1String(name)).toString();
    }
    QString required(const char *name)
    {
        if (!has(name))
            fail(QStringLiteral("<%1> needs the attribute \"%2\"")
                     .arg(m_xml.name().toString(), QLatin1String(name)));
        return attribute(name);
    }
    // An absent attribute returns def unless mustBePresent, in which case required fails with
    // "needs the attribute". Values like "inf" or "nan" are rejected by the isfinite check.
    double number(const char *name, double def, bool mustBePresent = false)
    {
        if (!has(name)) {
            if (mustBePresent)
                required(name);
            return def;
        }
        bool ok = false;
        const double v = attribute(name).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("\"%1\" is not a number in \"%2\"")
                     .arg(attribute(name), QLatin1String(name)));
        return v;
    }
    // The default also goes through the range check. Bounds are inclusive: "10000" passes, "-2"
    // and "10000.5" fail.
    double length(const char *name, double def, bool mustBePresent = false)
    {
        const double v = number(name, def, mustBePresent);
        if (v < 0 || v > 10000)
            fail(QStringLiteral("\"%1\" is out of range in \"%2\"")
                     .arg(attribute(name), QLatin1String(name)));
        return v;
    }
    // Only the exact lowercase words are accepted; "1" or "True" fails.
    bool boolean(const char *name, bool def)
    {
        if (!has(name))
            return def;
        const QString v = attribute(name);
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        fail(QStringLiteral("\"%1\" is not true or false in \"%2\"").arg(v, QLatin1String(name)));
    }
    // QColor would also read names like "red", but the leading '#' test rejects them, so "#ff0000"
    // passes and "red" fails.
    QColor color(const char *name, const QColor &def)
    {
        if (!has(name))
            return def;
        const QColor c = QColor::fromString(attribute(name));
        if (!c.isValid() || !attribute(name).startsWith(QLatin1Char('#')))
            fail(QStringLiteral("\"%1\" is not a colour in \"%2\"")
                     .arg(attribute(name), QLatin1String(name)));
        return c;
    }

    // Attributes that are absent keep the ReportPage defaults, except orientation, which becomes
    // portrait.
    void readPage(ReportPage &p)
    {
        checkAttributes({"name", "paper", "width", "height", "orientation", "marginLeft",
                         "marginTop", "marginRight", "marginBottom"});
        p.name = attribute("name");
        p.paper = has("paper") ? attribute("paper") : p.paper;
        p.paperWidth = length("width", p.paperWidth);
        p.paperHeight = length("height", p.paperHeight);
        // Checked after reading both sides, so each must be at least 10 whether it was given or
        // defaulted.
        if (p.paperWidth < 10 || p.paperHeight < 10)
            fail(QStringLiteral("the paper is too small"));
        const QString orientation = attribute("orientation");
        if (!orientation.isEmpty() && orientation != QLatin1String("portrait")
            && orientation != QLatin1String("landscape"))
            fail(QStringLiteral("unknown orientation \"%1\"").arg(orientation));
        // An empty orientation means portrait.
        p.landscape = orientation == QLatin1String("landscape");
        const double left = length("marginLeft", p.margins.left());
        const double top = length("marginTop", p.margins.top());
        const double right = length("marginRight", p.margins.right());
        const double bottom = length("marginBottom", p.margins.bottom());
        p.margins = QMarginsF(left, top, right, bottom);
        // The margins are stored first so that printable() sees them; margins that together reach
        // the paper's width or height fail.
        if (p.printable().width() <= 0 || p.printable().height() <= 0)
            fail(QStringLiteral("the margins leave no room on the page"));
        // A page may contain only band elements.
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("band"))
                unknownElement();
            p.bands.push_back(std::make_unique<ReportBand>());
            readBand(*p.bands.back());
        }
    }

    void readBand(ReportBand &b)
    {
        checkAttributes({"type", "name", "height", "stretch", "pageBreakBefore", "pageBreakAfter",
                         "dataSet", "condition", "keepTogether", "printOnFirstPage",
                         "printOnLastPage"});
        // The type is mandatory and must be a name bandTypeFromName knows.
        const QString type = required("type");
        if (!bandTypeFromName(type, &b.type))
            fail(QStringLiteral("unknown band type \"%1\"").arg(type));
        b.name = attribute("name");
        b.height = length("height", b.height);
        b.stretch = boolean("stretch", b.stretch);
        b.pageBreakBefore = boolean("pageBreakBefore", b.pageBreakBefore);
        b.pageBreakAfter = boolean("pageBreakAfter", b.pageBreakAfter);
        b.dataSet = attribute("dataSet");
        b.condition = attribute("condition");
        b.keepTogether = boolean("keepTogether", b.keepTogether);
        b.printOnFirstPage = boolean("printOnFirstPage", b.printOnFirstPage);
        b.printOnLastPage = boolean("printOnLastPage", b.printOnLastPage);
        // Objects keep document order; each reader fills a fresh object and hands it back as a
        // ReportObject.
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("text"))
                b.objects.push_back(readText(std::make_unique<TextObject>()));
            else if (name == QLatin1String("line"))
                b.objects.push_back(readLine(std::make_unique<LineObject>()));
            else if (name == QLatin1String("rect"))
                b.objects.push_back(readRect(std::make_unique<RectObject>()));
            else if (name == QLatin1String("picture"))
                b.objects.push_back(readPicture(std::make_unique<PictureObject>()));
            else
                unknownElement();
        }
    }

    // Callers check attributes first. All four geometry values are mandatory; x and y may be any
    // finite number, including negative, while width and height go through the 0 to 10000 range.
    void readGeometry(ReportObject &o)
    {
        o.name = attribute("name");
        const double x = number("x", 0, true);
        const double y = number("y", 0, true);
        const double w = length("width", 0, true);
        const double h = length("height", 0, true);
        o.geometry = QRectF(x, y, w, h);
        o.toBandBottom = boolean("toBandBottom", false);
    }

    void readFrame(FrameStyle &f)
    {
        checkAttributes({"sides", "width", "color"});
        // Sides are space-separated, and extra spaces are skipped. Listed sides are only switched
        // on, so a repeated side is harmless, and a second frame element adds its sides to the
        // first.
        const QStringList sides = attribute("sides").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &s : sides) {
            if (s == QLatin1String("left"))
                f.left = true;
            else if (s == QLatin1String("top"))
                f.top = true;
            else if (s == QLatin1String("right"))
                f.right = true;
            else if (s == QLatin1String("bottom"))
                f.bottom = true;
            else
                fail(QStringLiteral("unknown frame side \"%1\"").arg(s));
        }
        f.width = length("width", f.width);
        f.color = color("color", f.color);
        // A frame has no children; this call consumes its end tag and fails on any child element.
        if (nextChild())
            unknownElement();
    }

    std::unique_ptr<ReportObject> readText(std::unique_ptr<TextObject> t)
    {
        checkAttributes({"name", "x", "y", "width", "height", "toBandBottom", "fontFamily",
                         "fontSize", "bold", "italic", "underline", "color", "fill", "align",
                         "valign", "wordWrap", "format", "stretch", "expressions"});
        readGeometry(*t);
        if (has("fontFamily"))
            t->font.family = attribute("fontFamily");
        t->font.size = number("fontSize", t->font.size);
        // The bound applies to the default too, so the size must end up above 0 and at most 500.
        if (t->font.size <= 0 || t->font.size > 500)
            fail(QStringLiteral("font size %1 is out of range").arg(t->font.size));
        // Font styles default to false rather than keeping the object's current values.
        t->font.bold = boolean("bold", false);
        t->font.italic = boolean("italic", false);
        t->font.underline = boolean("underline", false);
        t->color = color("color", t->color);
        // An absent fill yields an invalid QColor, meaning no background.
        t->fill = color("fill", QColor());
        // An empty align is left and an empty valign is top; other unknown words fail.
        Qt::Alignment h = Qt::AlignLeft;
        const QString align = attribute("align");
        if (align == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (align == QLatin1String("justify"))
            h = Qt::AlignJustify;
        else if (!align.isEmpty() && align != QLatin1String("left"))
            fail(QStringLiteral("unknown alignment \"%1\"").arg(align));
        Qt::Alignment v = Qt::AlignTop;
        const QString valign = attribute("valign");
        if (valign == QLatin1String("middle"))
            v = Qt::AlignVCenter;
        else if (valign == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        else if (!valign.isEmpty() && valign != QLatin1String("top"))
            fail(QStringLiteral("unknown vertical alignment \"%1\"").arg(valign));
        // One horizontal and one vertical flag are combined, so "right" with "bottom" gives
        // AlignRight | AlignBottom.
        t->alignment = h | v;
        t->wordWrap = boolean("wordWrap", t->wordWrap);
        t->displayFormat = attribute("format");
        t->stretch = boolean("stretch", t->stretch);
        t->expressions = boolean("expressions", t->expressions);
        // A content element may repeat, and the last one read wins.
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("frame")) {
                readFrame(t->frame);
            } else if (name == QLatin1String("content")) {
                checkAttributes({});
                t->text = readText();
            } else {
                unknownElement();
            }
        }
        return t;
    }

    std::unique_ptr<ReportObject> readLine(std::unique_ptr<LineObject> l)
    {
        checkAttributes({"name", "x", "y", "width", "height", "toBandBottom", "penWidth", "color"});
        readGeometry(*l);
        // Pen width goes through length, so it must lie between 0 and 10000.
        l->penWidth = length("penWidth", l->penWidth);
        l->color = color("color", l->color);
        if (nextChild())
            unknownElement();
        return l;
    }

    std::unique_ptr<ReportObject> readRect(std::unique_ptr<RectObject> r)
    {
        checkAttributes(
            {"name", "x", "y", "width", "height", "toBandBottom", "penWidth", "color", "fill"});
        readGeometry(*r);
        r->penWidth = length("penWidth", r->penWidth);
        r->color = color("color", r->color);
        // An absent fill is an invalid colour, so the rectangle is not filled.
        r->fill = color("fill", QColor());
        if (nextChild())
            unknownElement();
        return r;
    }

    std::unique_ptr<ReportObject> readPicture(std::unique_ptr<PictureObject> p)
    {
        checkAttributes(
            {"name", "x", "y", "width", "height", "toBandBottom", "field", "keepAspect", "center"});
        readGeometry(*p);
        p->field = attribute("field");
        p->keepAspect = boolean("keepAspect", p->keepAspect);
        p->center = boolean("center", p->center);
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("frame")) {
                readFrame(p->frame);
            } else if (name == QLatin1String("image")) {
                checkAttributes({});
                // Decoding stops at the first invalid base64 character instead of skipping it, and
                // the failure is reported as damaged picture data.
                const QByteArray b64 = readText().toLatin1();
                auto decoded = QByteArray::fromBase64Encoding(
                    b64, QByteArray::AbortOnBase64DecodingErrors | QByteArray::Base64Encoding);
                if (!decoded)
                    fail(QStringLiteral("the picture data is damaged"));
                p->imageData = *decoded;
            } else {
                unknownElement();
            }
        }
        return p;
    }

    QXmlStreamReader m_xml;
};

} // namespace

void ReportDocument::loadFromBytes(const QByteArray &bytes)
{
    // Empty input gets its own message instead of an XML parse error.
    if (bytes.isEmpty())
        throw ReportError(QStringLiteral("The report layout is empty."));
    // Compressed layouts are recognised by the gzip magic bytes; anything else is read as XML.
    // Decompression uses the default size cap.
    const QByteArray xml = isGzip(bytes) ? gzipDecompress(bytes) : bytes;
    // Reading goes into a fresh document, so a thrown error leaves this document unchanged.
    ReportDocument loaded;
    Reader(xml).read(loaded);
    *this = loaded;
}

} // namespace kx
