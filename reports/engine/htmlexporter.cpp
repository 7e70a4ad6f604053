// HTML export: one file, the pages in order, everything placed in millimetres as the renderer
// laid it out. Text keeps the renderer's line breaks (one block per line), so the page reads the
// same in any browser even where its fonts measure a little differently.

#include "reports/engine/exporters.h"
#include "reports/engine/reporterror.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

namespace kx {

namespace {

// Two decimals and a unit, so 12.5 becomes "12.50mm"; all geometry in the page is written in
// millimetres.
QString mm(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

// Opaque colours become #rrggbb; others use rgba with alpha to three decimals, so alpha 128 gives
// "0.502".
QString cssColor(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// Quotes and semicolons are removed so the name stays inside the single-quoted value and cannot
// end the declaration; "Arial" gives "'Arial', sans-serif".
QString cssFamily(const QString &family)
{
    QString f = family;
    f.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';'));
    return QStringLiteral("'%1', sans-serif").arg(f);
}

// An empty string for an undrawn side lets frameDiv concatenate all four calls and keep only the
// drawn borders.
QString border(const char *side, bool on, const FrameStyle &f)
{
    if (!on)
        return QString();
    return QStringLiteral("border-%1:%2 solid %3;")
        .arg(QLatin1String(side), mm(f.width), cssColor(f.color));
}

QString boxCss(const QRectF &r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

// A frame as a box of its own over the item, its lines centred on the item's edges as the
// painter draws them.
QString frameDiv(const QRectF &rect, const FrameStyle &f)
{
    if (!f.any())
        return QString();
    // With border-box sizing the border lies inside the box, so each framed side grows outward by
    // half the pen. With width 0.5 and a left edge at 10, the box starts at 9.75 and its 0.5
    // border spans 9.75 to 10.25, centred on the edge.
    const double h = f.width / 2;
    const QRectF box
        = rect.adjusted(f.left ? -h : 0, f.top ? -h : 0, f.right ? h : 0, f.bottom ? h : 0);
    return QStringLiteral("<div class=\"f\" style=\"%1%2%3%4%5\"></div>\n")
        .arg(boxCss(box), border("left", f.left, f), border("top", f.top, f),
             border("right", f.right, f), border("bottom", f.bottom, f));
}

// The outer div carries the box, font, colour and fill. An inner div holds the renderer's lines,
// positioned inside it, and the frame follows as a separate div.
QString textItem(const PageItem &item)
{
    const FontStyle &font = item.font;
    QString style = boxCss(item.rect);
    style += QStringLiteral("font-family:%1;font-size:%2pt;color:%3;")
                 .arg(cssFamily(font.family), QString::number(font.size, 'g', 6),
                      cssColor(item.color));
    if (font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (font.italic)
        style += QStringLiteral("font-style:italic;");
    if (font.underline)
        style += QStringLiteral("text-decoration:underline;");
    if (item.fill.isValid())
        style += QStringLiteral("background:%1;").arg(cssColor(item.fill));

    // The lines' block, placed as the painter places it.
    const double textHeight = item.lineHeight * item.lines.size();
    // Top alignment starts below the padding and bottom alignment ends above it, but centring
    // ignores the padding. For a height of 20, a line height of 5, two lines and padding 1, the
    // block starts at 1, 5 or 9.
    double top = item.padding;
    if (item.alignment & Qt::AlignVCenter)
        top = (item.rect.height() - textHeight) / 2;
    else if (item.alignment & Qt::AlignBottom)
        top = item.rect.height() - item.padding - textHeight;
    // A block taller than the box starts at the box's top instead of above it.
    top = qMax(top, 0.0);
    // Right wins over centre; any other horizontal flag falls back to left.
    QString align = QStringLiteral("left");
    if (item.alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    else if (item.alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");

    QString html = QStringLiteral("<div class=\"t\" style=\"%1\">").arg(style);
    if (!item.lines.isEmpty()) {
        // The inner block spans the box minus the padding on both sides, and its line-height
        // equals the renderer's line height, so the lines are spaced as laid out; white-space:pre
        // in the stylesheet keeps their spaces.
        html += QStringLiteral("<div class=\"l\" style=\"left:%1;right:%1;top:%2;line-height:%3;"
                               "text-align:%4\">")
                    .arg(mm(item.padding), mm(top), mm(item.lineHeight), align);
        QStringList lines;
        // Each line is escaped so text containing < or & shows as written.
        for (const QString &line : item.lines)
            lines.append(line.toHtmlEscaped());
        html += lines.join(QStringLiteral("<br>"));
        html += QStringLiteral("</div>");
    }
    html += QStringLiteral("</div>\n");
    // The frame comes after the text in the markup, so it paints over the text and its fill.
    return html + frameDiv(item.rect, item.frame);
}

// The image is embedded as a PNG data URL. Without keepAspect, object-fit fill stretches it to the
// box; center only applies when the aspect is kept. A null image still gets its frame.
QString imageItem(const PageItem &item)
{
    QString html;
    if (!item.image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        item.image.save(&buffer, "PNG");
        QString fit = QStringLiteral("fill");
        QString position = QStringLiteral("left top");
        if (item.keepAspect) {
            fit = QStringLiteral("contain");
            if (item.center)
                position = QStringLiteral("center");
        }
        html += QStringLiteral("<img class=\"i\" alt=\"\" style=\"%1object-fit:%2;"
                               "object-position:%3\" src=\"data:image/png;base64,%4\">\n")
                    .arg(boxCss(item.rect), fit, position, QString::fromLatin1(png.toBase64()));
    }
    return html + frameDiv(item.rect, item.frame);
}

// Lines and rectangles of a page as one SVG layer in millimetres, under the text.
QString shapes(const PreparedPage &page)
{
    QString svg;
    // Coordinates go out to three decimals in viewBox units, which equal millimetres.
    auto num = [](double v) {
        return QString::number(v, 'f', 3);
    };
    for (const PageItem &item : page.items) {
        if (item.kind == PageItem::Kind::Line) {
            svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                                  "stroke-width=\"%6\" stroke-linecap=\"square\"/>\n")
                       .arg(num(item.line.x1()), num(item.line.y1()), num(item.line.x2()),
                            num(item.line.y2()), cssColor(item.color), num(item.penWidth));
        } else if (item.kind == PageItem::Kind::Rect) {
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"")
                       .arg(num(item.rect.x()), num(item.rect.y()), num(item.rect.width()),
                            num(item.rect.height()),
                            item.fill.isValid() ? cssColor(item.fill) : QStringLiteral("none"));
            // A rectangle gets a stroke only with a positive pen width; otherwise only its fill,
            // or nothing, is drawn.
            if (item.penWidth > 0)
                svg += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                           .arg(cssColor(item.color), num(item.penWidth));
            svg += QStringLiteral("/>\n");
        }
    }
    // A page without lines or rectangles gets no svg element at all.
    if (svg.isEmpty())
        return svg;
    // The viewBox equals the page size and the element is sized in mm, so one user unit is one
    // millimetre and item coordinates are used unchanged.
    return QStringLiteral("<svg class=\"s\" viewBox=\"0 0 %1 %2\" style=\"width:%3;height:%4\">\n")
               .arg(num(page.size.width()), num(page.size.height()), mm(page.size.width()),
                    mm(page.size.height()))
        + svg + QStringLiteral("</svg>\n");
}

} // namespace

// The whole page is built in one string and written at once. Classes: p is a page, s the shape
// layer, t a text box, l its lines, i an image and f a frame. The print rules break after every
// page but the last and remove the browser's page margins.
QStringList HtmlExporter::write(const PageDocument &doc, const QString &path) const
{
    if (doc.isEmpty())
        throw ReportError(QStringLiteral("The report has no pages to export."));
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                "<style>\n"
                "body{margin:0;padding:8mm 0;background:#808080}\n"
                ".p{position:relative;overflow:hidden;margin:0 auto 8mm auto;background:#fff;"
                "box-shadow:0 0 2mm rgba(0,0,0,.5);page-break-after:always;break-after:page}\n"
                ".p:last-child{page-break-after:auto;break-after:auto}\n"
                ".t,.i,.s,.f{position:absolute;box-sizing:border-box}\n"
                ".s{left:0;top:0}\n"
                ".l{position:absolute;white-space:pre;overflow:visible}\n"
                "@media print{body{padding:0;background:none}.p{margin:0;box-shadow:none}}\n"
                "@page{margin:0}\n"
                "</style>\n</head>\n<body>\n")
                .arg(doc.title.toHtmlEscaped());
    // Page ids count from 1: page1, page2, and so on.
    for (int i = 0; i < doc.pageCount(); ++i) {
        const PreparedPage &page = doc.pages.at(i);
        html += QStringLiteral("<div class=\"p\" id=\"page%1\" style=\"width:%2;height:%3\">\n")
                    .arg(i + 1)
                    .arg(mm(page.size.width()), mm(page.size.height()));
        // Shapes come first in each page, so text, images and frames, which follow in the markup,
        // paint above them.
        html += shapes(page);
        for (const PageItem &item : page.items) {
            if (item.kind == PageItem::Kind::Text)
                html += textItem(item);
            else if (item.kind == PageItem::Kind::Image)
                html += imageItem(item);
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit())
        throw ReportError(QStringLiteral("The file %1 could not be written.")
                              .arg(QDir::toNativeSeparators(path)));
    return {path};
}

} // namespace kx
