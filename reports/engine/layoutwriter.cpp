// Writing layouts in our XML format:
//
//   <kxreport formatVersion="1" title="...">
//     <description>...</description>
//     <variable name="...">expression</variable>
//     <page name="Page1" paper="A4" width="210" height="297" orientation="landscape"
//           marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
//       <band type="masterData" name="MasterData1" height="6" dataSet="Invoice" ...>
//         <text name="Memo1" x="0" y="0" width="40" height="5" ...>
//           <frame sides="left top right bottom" width="0.2" color="#000000"/>
//           <content>[Invoice."Invoice No"]</content>
//         </text>
//         <line .../> <rect .../> <picture ...><image>base64</image></picture>
//       </band>
//     </page>
//   </kxreport>
//
// Lengths in millimetres. Attributes equal to their defaults are not written; layoutreader.cpp
// reads the same format back.

#include "reports/engine/gzip.h"
#include "reports/engine/reportdocument.h"

#include <QXmlStreamWriter>

namespace kx {

namespace {

const QString kRoot = QStringLiteral("kxreport");

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// Opaque colours come out as "#rrggbb", and any alpha below 255 switches to "#aarrggbb" with alpha
// first, so red at alpha 128 gives "#80ff0000".
QString colorText(const QColor &c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Flags are tested in a fixed order, so when several are set the first match wins: centre, then
// right, then justify. Anything else, AlignLeft included, maps to "left".
QString alignText(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

// Tests run in the same fixed order: middle, then bottom, and no vertical flag at all counts as
// "top".
QString valignText(Qt::Alignment a)
{
    if (a & Qt::AlignVCenter)
        return QStringLiteral("middle");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("top");
}

// Streams a ReportDocument as indented XML into the byte array given to the constructor, which
// must outlive the writer. The attr and color helpers write a value only when it differs from the
// default passed in.
class Writer
{
public:
    explicit Writer(QByteArray *out)
        : m_xml(out)
    {
        m_xml.setAutoFormatting(true);
    }

    // Attributes must be written after writeStartElement and before any child or text, because the
    // stream writer attaches them to the open start tag. That is why formatVersion and title come
    // before description, variables and pages.
    void write(const ReportDocument &doc)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(kRoot);
        m_xml.writeAttribute(QStringLiteral("formatVersion"),
                             QString::number(ReportDocument::FormatVersion));
        if (!doc.title.isEmpty())
            m_xml.writeAttribute(QStringLiteral("title"), doc.title);
        if (!doc.description.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("description"));
            characters(doc.description);
            m_xml.writeEndElement();
        }
        // Each variable gets its name attribute even when the name is empty, with its expression
        // as text and carriage returns kept.
        for (const ReportVariable &v : doc.variables) {
            m_xml.writeStartElement(QStringLiteral("variable"));
            m_xml.writeAttribute(QStringLiteral("name"), v.name);
            characters(v.expression);
            m_xml.writeEndElement();
        }
        for (const auto &p : doc.pages)
            writePage(*p);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // Text with carriage returns kept: XML readers turn a literal CR LF into LF.
    void characters(const QString &text)
    {
        // Splitting on CR and writing &#13; between the parts keeps each CR through a reader's
        // line-end normalisation. For example "a\r\nb" becomes "a", the reference, then a newline
        // and "b". Text without CR is one part, written unchanged.
        const QStringList parts = text.split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(QStringLiteral("#13"));
            m_xml.writeCharacters(parts.at(i));
        }
    }

    // An empty QString compares equal to a null one, so with the default def an empty value is
    // never written.
    void attr(const char *name, const QString &value, const QString &def = QString())
    {
        if (value != def)
            m_xml.writeAttribute(QLatin1String(name), value);
    }
    // The comparison is exact, so a value that only rounds to the default, such as 10.0000001
    // against 10, is still written.
    void attr(const char *name, double value, double def)
    {
        if (value != def)
            m_xml.writeAttribute(QLatin1String(name), num(value));
    }
    void attr(const char *name, bool value, bool def)
    {
        if (value != def)
            m_xml.writeAttribute(QLatin1String(name),
                                 value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // An invalid colour is never written, whatever the default, and a valid one only when it
    // differs from def. With QColor() as def, every valid colour is written.
    void color(const char *name, const QColor &value, const QColor &def)
    {
        if (value.isValid() && value != def)
            m_xml.writeAttribute(QLatin1String(name), colorText(value));
    }

    // Defaults come from a freshly constructed ReportPage, so only values that differ from a new
    // page's are written. The name is skipped only when empty.
    void writePage(const ReportPage &p)
    {
        const ReportPage def;
        m_xml.writeStartElement(QStringLiteral("page"));
        attr("name", p.name);
        attr("paper", p.paper, def.paper);
        attr("width", p.paperWidth, def.paperWidth);
        attr("height", p.paperHeight, def.paperHeight);
        // Portrait writes no orientation attribute; only landscape is marked.
        if (p.landscape)
            m_xml.writeAttribute(QStringLiteral("orientation"), QStringLiteral("landscape"));
        attr("marginLeft", p.margins.left(), def.margins.left());
        attr("marginTop", p.margins.top(), def.margins.top());
        attr("marginRight", p.margins.right(), def.margins.right());
        attr("marginBottom", p.margins.bottom(), def.margins.bottom());
        for (const auto &b : p.bands)
            writeBand(*b);
        m_xml.writeEndElement();
    }

    // The type is always written, as the name bandTypeName gives. The other attributes are
    // compared with a default ReportBand, and dataSet and condition are skipped when empty.
    void writeBand(const ReportBand &b)
    {
        const ReportBand def;
        m_xml.writeStartElement(QStringLiteral("band"));
        m_xml.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        attr("name", b.name);
        attr("height", b.height, def.height);
        attr("stretch", b.stretch, def.stretch);
        attr("pageBreakBefore", b.pageBreakBefore, def.pageBreakBefore);
        attr("pageBreakAfter", b.pageBreakAfter, def.pageBreakAfter);
        attr("dataSet", b.dataSet);
        attr("condition", b.condition);
        attr("keepTogether", b.keepTogether, def.keepTogether);
        attr("printOnFirstPage", b.printOnFirstPage, def.printOnFirstPage);
        attr("printOnLastPage", b.printOnLastPage, def.printOnLastPage);
        for (const auto &o : b.objects)
            writeObject(*o);
        m_xml.writeEndElement();
    }

    // Every object kind uses this. The name is skipped when empty, but x, y, width and height are
    // always written, zeros included, and toBandBottom only when true.
    void geometry(const ReportObject &o)
    {
        attr("name", o.name);
        m_xml.writeAttribute(QStringLiteral("x"), num(o.geometry.x()));
        m_xml.writeAttribute(QStringLiteral("y"), num(o.geometry.y()));
        m_xml.writeAttribute(QStringLiteral("width"), num(o.geometry.width()));
        m_xml.writeAttribute(QStringLiteral("height"), num(o.geometry.height()));
        attr("toBandBottom", o.toBandBottom, false);
    }

    // Nothing is written when f.any() is false. Otherwise the sides are listed space-separated in
    // the fixed order left, top, right, bottom, so left plus bottom gives "left bottom". Width and
    // colour follow only when they differ from a default FrameStyle.
    void frame(const FrameStyle &f)
    {
        if (!f.any())
            return;
        const FrameStyle def;
        QStringList sides;
        if (f.left)
            sides << QStringLiteral("left");
        if (f.top)
            sides << QStringLiteral("top");
        if (f.right)
            sides << QStringLiteral("right");
        if (f.bottom)
            sides << QStringLiteral("bottom");
        m_xml.writeStartElement(QStringLiteral("frame"));
        m_xml.writeAttribute(QStringLiteral("sides"), sides.join(QLatin1Char(' ')));
        attr("width", f.width, def.width);
        color("color", f.color, def.color);
        m_xml.writeEndElement();
    }

    // The static_cast relies on kind() matching the object's real type, and a kind with no case
    // here writes nothing.
    void writeObject(const ReportObject &o)
    {
        switch (o.kind()) {
        case ReportObject::Kind::Text: {
            const auto &t = static_cast<const TextObject &>(o);
            const TextObject def;
            m_xml.writeStartElement(QStringLiteral("text"));
            geometry(t);
            attr("fontFamily", t.font.family, def.font.family);
            attr("fontSize", t.font.size, def.font.size);
            attr("bold", t.font.bold, false);
            attr("italic", t.font.italic, false);
            attr("underline", t.font.underline, false);
            color("color", t.color, def.color);
            color("fill", t.fill, QColor());
            // The single alignment value is split into align and valign attributes, each omitted
            // at left and top.
            attr("align", alignText(t.alignment), QStringLiteral("left"));
            attr("valign", valignText(t.alignment), QStringLiteral("top"));
            attr("wordWrap", t.wordWrap, def.wordWrap);
            attr("format", t.displayFormat);
            attr("stretch", t.stretch, def.stretch);
            attr("expressions", t.expressions, def.expressions);
            frame(t.frame);
            // The content element is omitted for empty text, and characters() keeps any CRs in it.
            if (!t.text.isEmpty()) {
                m_xml.writeStartElement(QStringLiteral("content"));
                characters(t.text);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
            break;
        }
        case ReportObject::Kind::Line: {
            const auto &l = static_cast<const LineObject &>(o);
            const LineObject def;
            m_xml.writeStartElement(QStringLiteral("line"));
            geometry(l);
            attr("penWidth", l.penWidth, def.penWidth);
            color("color", l.color, def.color);
            m_xml.writeEndElement();
            break;
        }
        case ReportObject::Kind::Rect: {
            const auto &r = static_cast<const RectObject &>(o);
            const RectObject def;
            m_xml.writeStartElement(QStringLiteral("rect"));
            geometry(r);
            attr("penWidth", r.penWidth, def.penWidth);
            color("color", r.color, def.color);
            color("fill", r.fill, QColor());
            m_xml.writeEndElement();
            break;
        }
        case ReportObject::Kind::Picture: {
            const auto &p = static_cast<const PictureObject &>(o);
            const PictureObject def;
            m_xml.writeStartElement(QStringLiteral("picture"));
            geometry(p);
            attr("field", p.field);
            attr("keepAspect", p.keepAspect, def.keepAspect);
            attr("center", p.center, def.center);
            frame(p.frame);
            // Image bytes are written as base64 text, and empty image data writes no image
            // element.
            if (!p.imageData.isEmpty())
                m_xml.writeTextElement(QStringLiteral("image"),
                                       QString::fromLatin1(p.imageData.toBase64()));
            m_xml.writeEndElement();
            break;
        }
        }
    }

    QXmlStreamWriter m_xml;
};

} // namespace

// The whole XML goes into a buffer first, which is then gzipped only when compress is set.
QByteArray ReportDocument::saveToBytes(bool compress) const
{
    QByteArray xml;
    Writer(&xml).write(*this);
    return compress ? gzipCompress(xml) : xml;
}

} // namespace kx
