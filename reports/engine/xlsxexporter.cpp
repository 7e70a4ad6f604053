// Spreadsheet export through libxlsxwriter: one sheet, the pages one under the other, the cells
// that PageGrid recovers from the text positions. Values keep their type.

#include "reports/engine/exporters.h"

#include "data/formatstring.h"
#include "reports/engine/pagegrid.h"
#include "reports/engine/reporterror.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <xlsxwriter.h>

#include <cmath>
#include <list>

namespace kx {

namespace {

// 96 pixels per inch over 25.4 mm per inch, about 3.78. Column widths, row heights and image
// offsets in grid millimetres go through it; 10 mm becomes 37.8, rounded to 38 pixels.
constexpr double kPixelsPerMm = 96.0 / 25.4;

// Wraps a literal in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString quoted(const QString &literal)
{
    QString q = literal;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// One section of a number format of ours as a spreadsheet section. A section without digit
// placeholders is text only ("C.O.D").
QString numberSection(const QString &section)
{
    // A first pass decides whether the section has any digit placeholder, skipping quoted runs; an
    // unclosed quote runs to the end. With none, every character below lands in the literal and
    // the result is one quoted string.
    bool hasDigits = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section.at(i);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype end = section.indexOf(ch, i + 1);
            i = end < 0 ? section.size() : end;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            hasDigits = true;
        }
    }
    QString out;
    QString literal;
    QString integer; // digit placeholders before the point
    QString fraction; // the point and the placeholders after it
    bool grouping = false;
    bool afterPoint = false;
    bool numberDone = false; // the digits have been written out
    // Writes the gathered literal text quoted, so spreadsheet format characters in it stay plain
    // text.
    auto flushLiteral = [&] {
        if (!literal.isEmpty())
            out += quoted(literal);
        literal.clear();
    };
    // Writes the number at most once. With no integer placeholders it starts with "0", so ".00"
    // becomes "0.00". With grouping it pads to four places and puts the comma after the first.
    // Tracing "#,##0.00" gives integer "###0", fraction ".00" and the result "#,##0.00".
    auto flushNumber = [&] {
        if (numberDone || (integer.isEmpty() && fraction.isEmpty()))
            return;
        QString digits = integer.isEmpty() ? QStringLiteral("0") : integer;
        if (grouping) {
            // A group separator between placeholders turns grouping on: "#,##0".
            while (digits.size() < 4)
                digits.prepend(QLatin1Char('#'));
            digits.insert(1, QLatin1Char(','));
        }
        out += digits + fraction;
        numberDone = true;
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section.at(i);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype end = section.indexOf(ch, i + 1);
            // A quote after started placeholders ends the number first, so the quoted text follows
            // the digits in the output.
            if (hasDigits && (!integer.isEmpty() || !fraction.isEmpty()))
                flushNumber();
            // Only the text between the marks is kept; flushLiteral quotes it again in double
            // quotes, whichever mark the source used.
            literal += section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
            continue;
        }
        const bool digit = ch == QLatin1Char('0') || ch == QLatin1Char('#');
        // After the number is written, later 0, #, comma or point characters fall to the literal
        // branch and come out as quoted text.
        if (hasDigits && !numberDone && digit) {
            flushLiteral();
            (afterPoint ? fraction : integer) += ch;
        } else if (hasDigits && !numberDone && ch == QLatin1Char(',') && !afterPoint) {
            // A comma anywhere before the point only switches grouping on; its position is not
            // kept.
            grouping = true;
        } else if (hasDigits && !numberDone && ch == QLatin1Char('.') && !afterPoint) {
            // The point opens the fraction; a second point or a comma after it ends the number and
            // becomes literal.
            flushLiteral();
            afterPoint = true;
            fraction += ch;
        } else {
            // Any other character ends a started number and joins the literal.
            if (!integer.isEmpty() || !fraction.isEmpty())
                flushNumber();
            literal += ch;
        }
    }
    // Number before literal, so trailing text such as " kg" follows the digits.
    flushNumber();
    flushLiteral();
    return out;
}

// The section of one of our number formats that prints a value: the negative one for values
// below 0 when it is not empty, else the first.
QString sectionFor(const QString &format, double value)
{
    // Splits on semicolons outside quotes; the quote marks stay in the sections. "0.00;(0.00)"
    // gives two sections.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    sections << current;
    // Only the first two sections are ever chosen: -5 picks "(0.00)", while with "0.00;" the empty
    // second section sends -5 to "0.00". Zero always uses the first.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return sections.at(1);
    return sections.first();
}

// How many decimals a format shows of the value: the digit places after its decimal point; -1
// when it has no digit places at all (text only) or no format is given.
int shownDecimals(const QString &format, double value)
{
    // No format means the value is written unrounded by cellNumber.
    if (format.isEmpty())
        return -1;
    const QString section = sectionFor(format, value);
    QChar quote;
    bool digits = false;
    int decimals = 0;
    bool afterPoint = false;
    for (const QChar ch : section) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        // Quoted text is skipped. A point counts only after a placeholder has been seen.
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            digits = true;
            if (afterPoint)
                ++decimals;
        } else if (ch == QLatin1Char('.') && digits && !afterPoint) {
            afterPoint = true;
        } else if (afterPoint) {
            break;
        }
    }
    return digits ? decimals : -1;
}

// A date in the form libxlsxwriter takes.
lxw_datetime toLxw(const QDate &d, const QTime &t)
{
    // Zero-initialised, so the fields of an invalid date or time stay 0; value() passes an empty
    // QDate for a plain time.
    lxw_datetime dt {};
    if (d.isValid()) {
        dt.year = d.year();
        dt.month = d.month();
        dt.day = d.day();
    }
    if (t.isValid()) {
        dt.hour = t.hour();
        dt.min = t.minute();
        // Milliseconds stay as a fraction of a second: 12 s 345 ms gives 12.345.
        dt.sec = t.second() + t.msec() / 1000.0;
    }
    return dt;
}

// Drops the alpha byte and leaves 0xRRGGBB, the form libxlsxwriter colours take.
uint32_t rgb(const QColor &c)
{
    return static_cast<uint32_t>(c.rgb() & 0xFFFFFF);
}

// Maps widths to three styles: up to 0.35 thin, up to 0.7 medium, above that thick, so 0.5 gives
// medium.
uint8_t borderStyle(const GridBorder &b)
{
    if (!b.any())
        return LXW_BORDER_NONE;
    if (b.width <= 0.35)
        return LXW_BORDER_THIN;
    if (b.width <= 0.7)
        return LXW_BORDER_MEDIUM;
    return LXW_BORDER_THICK;
}

// Used once per export. It holds the open workbook, the shared cell formats, the page-break rows
// and the PNG buffers until workbook_close writes the file.
class XlsxWriter
{
public:
    XlsxWriter(const PageDocument &doc, const QString &path)
        : m_doc(doc)
        , m_path(path)
    { }

    void write()
    {
        // The grid holds every cell position, size and border; everything below reads it.
        const PageGrid g = PageGrid::build(m_doc);
        lxw_workbook_options options {};
        // In constant-memory mode libxlsxwriter takes cells row by row only, and the blocks below
        // are written in block order.
        options.constant_memory = LXW_FALSE;
        // encodeName gives the path in the local file-name encoding; a null workbook means the
        // file could not be opened.
        m_book = workbook_new_opt(QFile::encodeName(m_path).constData(), &options);
        if (!m_book)
            fail();
        const QString sheetName = sheetTitle(m_doc.title);
        lxw_worksheet *ws = workbook_add_worksheet(m_book, sheetName.toUtf8().constData());
        // Closes the workbook before throwing so it is released.
        if (!ws) {
            workbook_close(m_book);
            fail();
        }
        pageSetup(ws, g);

        // Columns and rows get pixel sizes converted from millimetres, at least 1 pixel each.
        for (int c = 0; c < g.columnCount(); ++c)
            worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                        pixels(g.columnWidth(c)), nullptr);
        for (int r = 0; r < g.rowCount(); ++r)
            worksheet_set_row_pixels(ws, static_cast<lxw_row_t>(r),
                                     pixels(g.rows.at(static_cast<size_t>(r)).height()), nullptr);

        // Blocks: their value, merged over the slots they cover.
        for (const GridBlock &b : g.blocks) {
            // Image blocks become pictures anchored at their slot; no cell value is written for
            // them.
            const PageItem &item = itemOf(b);
            if (item.kind == PageItem::Kind::Image) {
                image(ws, g, b, item);
                continue;
            }
            // Every slot the block covers except the anchor gets a blank cell with that slot's own
            // borders and fill.
            for (int r = b.row; r < b.row + b.rowSpan; ++r) {
                for (int c = b.column; c < b.column + b.columnSpan; ++c) {
                    if (r != b.row || c != b.column)
                        worksheet_write_blank(ws, static_cast<lxw_row_t>(r),
                                              static_cast<lxw_col_t>(c),
                                              format(g.slot(r, c), &item, b));
                }
            }
            // The anchor's format comes from the top-left slot.
            lxw_format *f = format(g.slot(b.row, b.column), &item, b);
            // The merge writes an empty string into the anchor, so value() must follow it or the
            // real value would be lost.
            if (b.rowSpan > 1 || b.columnSpan > 1)
                worksheet_merge_range(ws, static_cast<lxw_row_t>(b.row),
                                      static_cast<lxw_col_t>(b.column),
                                      static_cast<lxw_row_t>(b.row + b.rowSpan - 1),
                                      static_cast<lxw_col_t>(b.column + b.columnSpan - 1), "", f);
            value(ws, b, item, f);
            // Merging formats every slot alike; the outer slots carry the borders.
            if (b.rowSpan > 1 || b.columnSpan > 1) {
                for (int r = b.row; r < b.row + b.rowSpan; ++r)
                    for (int c = b.column; c < b.column + b.columnSpan; ++c)
                        if (r != b.row || c != b.column)
                            worksheet_write_blank(ws, static_cast<lxw_row_t>(r),
                                                  static_cast<lxw_col_t>(c),
                                                  format(g.slot(r, c), &item, b));
            }
        }
        // Empty slots that carry a border or a fill.
        for (int r = 0; r < g.rowCount(); ++r) {
            for (int c = 0; c < g.columnCount(); ++c) {
                const GridSlot &s = g.slot(r, c);
                if (s.block < 0 && !s.bare())
                    worksheet_write_blank(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                          format(s, nullptr, {}));
            }
        }

        // workbook_close is what writes the file; the PNG buffers in m_images must live until
        // here.
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            fail();
    }

private:
    // Every write failure ends in the same ReportError naming the path in native separators.
    [[noreturn]] void fail() const
    {
        throw ReportError(QStringLiteral("The file %1 could not be written.")
                              .arg(QDir::toNativeSeparators(m_path)));
    }

    static QString sheetTitle(const QString &title)
    {
        QString name = title;
        static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
        name.replace(bad, QStringLiteral(" "));
        name = name.trimmed();
        if (name.startsWith(QLatin1Char('\'')))
            name.remove(0, 1);
        name = name.left(31).trimmed();
        return name.isEmpty() ? QStringLiteral("Report") : name;
    }

    // 0.1 mm rounds to 0 pixels, so the floor of 1 keeps every column and row visible.
    static double pixels(double mm) { return std::max(1.0, std::round(mm * kPixelsPerMm)); }

    const PageItem &itemOf(const GridBlock &b) const
    {
        return m_doc.pages.at(b.page).items.at(static_cast<size_t>(b.item));
    }

    // Only the first page's size is read; XlsxExporter::write has already refused an empty
    // document.
    void pageSetup(lxw_worksheet *ws, const PageGrid &g)
    {
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        const QSizeF size = m_doc.pages.first().size;
        if (size.width() > size.height())
            worksheet_set_landscape(ws);
        const QSizeF portrait(qMin(size.width(), size.height()), qMax(size.width(), size.height()));
        // A portrait size within 1 mm of 210×297 or 215.9×279.4 selects paper 9 or paper 1; any
        // other size keeps the default.
        if (std::abs(portrait.width() - 210) < 1 && std::abs(portrait.height() - 297) < 1)
            worksheet_set_paper(ws, 9);
        else if (std::abs(portrait.width() - 215.9) < 1 && std::abs(portrait.height() - 279.4) < 1)
            worksheet_set_paper(ws, 1);
        // The grid's first column edge, in mm (10 when there are no columns), becomes both side
        // margins in inches: 15 mm gives about 0.59.
        const double left = g.columnEdges.isEmpty() ? 10 : g.columnEdges.first();
        worksheet_set_margins(ws, left / 25.4, left / 25.4, 0.4, 0.4);
        // One page wide and as many pages tall as needed.
        worksheet_fit_to_pages(ws, 1, 0);
        // A page break before every page but the first.
        m_breaks.clear();
        // At most 1000 breaks are collected; first rows at 0 or past the last row are skipped.
        for (qsizetype p = 1; p < g.pageFirstRow.size() && m_breaks.size() < 1000; ++p) {
            const int row = g.pageFirstRow.at(p);
            if (row > 0 && row < g.rowCount())
                m_breaks.push_back(static_cast<lxw_row_t>(row));
        }
        if (!m_breaks.empty()) {
            // The row list passed to worksheet_set_h_pagebreaks ends with a 0.
            m_breaks.push_back(0);
            worksheet_set_h_pagebreaks(ws, m_breaks.data());
        }
    }

    // The cell format of a slot: the block's font, alignment and number or date format, the
    // slot's borders and fill. Formats are shared between cells that look alike.
    lxw_format *format(const GridSlot &s, const PageItem *item, const GridBlock &b)
    {
        // A number format is set only for an unfolded valid value: dates and times get a date
        // code, others their display format translated; a folded block gets none, matching
        // value(), which writes its text.
        QString numFormat;
        if (item && !b.folded && item->value.isValid()) {
            switch (item->value.typeId()) {
            case QMetaType::QDate:
            case QMetaType::QDateTime:
            case QMetaType::QTime:
                numFormat = dateFormatFor(*item);
                break;
            default:
                numFormat = item->displayFormat.isEmpty()
                    ? QString()
                    : XlsxExporter::numberFormat(item->displayFormat);
            }
        }
        // The cache key covers every property set below: the four sides, the fill and, for items,
        // font, colour, alignment, wrapping and number format. Cells with equal keys share one
        // lxw_format.
        QString key;
        auto side = [&](const GridBorder &x) {
            key += QStringLiteral("%1/%2|").arg(borderStyle(x)).arg(rgb(x.color));
        };
        side(s.top);
        side(s.left);
        side(s.bottom);
        side(s.right);
        key += s.fill.isValid() ? QString::number(rgb(s.fill)) : QStringLiteral("-");
        if (item) {
            key += QStringLiteral("|%1|%2|%3%4%5|%6|%7|%8|%9")
                       .arg(item->font.family)
                       .arg(item->font.size)
                       .arg(item->font.bold)
                       .arg(item->font.italic)
                       .arg(item->font.underline)
                       .arg(rgb(item->color))
                       .arg(static_cast<int>(item->alignment))
                       .arg(b.lines.size() > 1)
                       .arg(numFormat);
        }
        auto it = m_formats.constFind(key);
        if (it != m_formats.cend())
            return it.value();

        // New format: the sides first, with colours only for sides that are present.
        lxw_format *f = workbook_add_format(m_book);
        format_set_top(f, borderStyle(s.top));
        format_set_left(f, borderStyle(s.left));
        format_set_bottom(f, borderStyle(s.bottom));
        format_set_right(f, borderStyle(s.right));
        if (s.top.any())
            format_set_top_color(f, rgb(s.top.color));
        if (s.left.any())
            format_set_left_color(f, rgb(s.left.color));
        if (s.bottom.any())
            format_set_bottom_color(f, rgb(s.bottom.color));
        if (s.right.any())
            format_set_right_color(f, rgb(s.right.color));
        if (s.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(s.fill));
        }
        if (item) {
            format_set_font_name(f, item->font.family.toUtf8().constData());
            format_set_font_size(f, item->font.size);
            if (item->font.bold)
                format_set_bold(f);
            if (item->font.italic)
                format_set_italic(f);
            if (item->font.underline)
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            // Black (0) is left as the default font colour.
            if (rgb(item->color) != 0)
                format_set_font_color(f, rgb(item->color));
            // Right wins over centre and left is the fallback; vertically, centre wins over bottom
            // and top is the fallback.
            if (item->alignment & Qt::AlignRight)
                format_set_align(f, LXW_ALIGN_RIGHT);
            else if (item->alignment & Qt::AlignHCenter)
                format_set_align(f, LXW_ALIGN_CENTER);
            else
                format_set_align(f, LXW_ALIGN_LEFT);
            if (item->alignment & Qt::AlignVCenter)
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            else if (item->alignment & Qt::AlignBottom)
                format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
            else
                format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            // Wrapping matches value(), which joins several lines with '\n'.
            if (b.lines.size() > 1)
                format_set_text_wrap(f);
            if (!numFormat.isEmpty())
                format_set_num_format(f, numFormat.toUtf8().constData());
        }
        m_formats.insert(key, f);
        return f;
    }

    // Without a display format the value type picks a default pattern; "dd/MM/yyyy hh:mm" turns
    // into "dd/mm/yyyy hh:mm".
    static QString dateFormatFor(const PageItem &item)
    {
        if (!item.displayFormat.isEmpty())
            return XlsxExporter::dateFormat(item.displayFormat);
        switch (item.value.typeId()) {
        case QMetaType::QTime:
            return XlsxExporter::dateFormat(QStringLiteral("hh:mm:ss"));
        case QMetaType::QDateTime:
            return XlsxExporter::dateFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
        default:
            return XlsxExporter::dateFormat(QStringLiteral("dd/MM/yyyy"));
        }
    }

    void value(lxw_worksheet *ws, const GridBlock &b, const PageItem &item, lxw_format *f)
    {
        const auto row = static_cast<lxw_row_t>(b.row);
        const auto col = static_cast<lxw_col_t>(b.column);
        const QVariant &v = item.value;
        if (v.isValid() && !b.folded) {
            switch (v.typeId()) {
            case QMetaType::QDate: {
                lxw_datetime dt = toLxw(v.toDate(), QTime());
                if (v.toDate().year() >= 1900) {
                    worksheet_write_datetime(ws, row, col, &dt, f);
                    return;
                }
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime d = v.toDateTime();
                lxw_datetime dt = toLxw(d.date(), d.time());
                if (d.date().year() >= 1900) {
                    worksheet_write_datetime(ws, row, col, &dt, f);
                    return;
                }
                break;
            }
            case QMetaType::QTime: {
                lxw_datetime dt = toLxw(QDate(), v.toTime());
                worksheet_write_datetime(ws, row, col, &dt, f);
                return;
            }
            default:
                worksheet_write_number(
                    ws, row, col, XlsxExporter::cellNumber(v.toDouble(), item.displayFormat), f);
                return;
            }
        }
        // The text fallback joins the block's lines; with no text a blank cell still carries the
        // format's borders and fill.
        const QString text = b.lines.join(QLatin1Char('\n'));
        if (text.isEmpty())
            worksheet_write_blank(ws, row, col, f);
        else
            worksheet_write_string(ws, row, col, text.toUtf8().constData(), f);
    }

    void image(lxw_worksheet *ws, const PageGrid &g, const GridBlock &b, const PageItem &item)
    {
        // A null image leaves the slot empty.
        if (item.image.isNull())
            return;
        // The picture where the painter draws it.
        QRectF target = item.rect;
        // With keepAspect a 400×200 image in a 50×50 mm rect shrinks to 50×25 mm, kept at the top
        // left unless center moves it down by 12.5 mm.
        if (item.keepAspect) {
            const QSizeF scaled
                = QSizeF(item.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            const QPointF center = target.center();
            target.setSize(scaled);
            if (item.center)
                target.moveCenter(center);
        }
        QImage img = item.image;
        // 96 dpi in dots per metre, about 3780, so the PNG states the same density that
        // kPixelsPerMm assumes.
        const int dpm = qRound(96 / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A PNG that fails to encode is skipped without an error.
        if (!img.save(&buffer, "PNG"))
            return;
        // A std::list does not move earlier elements when more are added, so the pointer passed
        // below stays valid until the workbook is closed.
        m_images.push_back(png);
        const QByteArray &kept = m_images.back();

        lxw_image_options opt {};
        // The offsets are the distance in pixels from the anchor cell's top-left corner. The
        // scales turn image pixels into the target's pixels: 50 mm is about 189 pixels, so a
        // 400-pixel-wide image gets x_scale ≈ 0.47.
        const double colLeft = g.columnEdges.at(b.column);
        const double rowTop = g.rows.at(static_cast<size_t>(b.row)).top;
        opt.x_offset = static_cast<int32_t>(std::lround((target.left() - colLeft) * kPixelsPerMm));
        opt.y_offset = static_cast<int32_t>(std::lround((target.top() - rowTop) * kPixelsPerMm));
        opt.x_scale = target.width() * kPixelsPerMm / img.width();
        opt.y_scale = target.height() * kPixelsPerMm / img.height();
        // The picture moves with its cells but keeps its size when they are resized.
        opt.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        worksheet_insert_image_buffer_opt(ws, static_cast<lxw_row_t>(b.row),
                                          static_cast<lxw_col_t>(b.column),
                                          reinterpret_cast<const unsigned char *>(kept.constData()),
                                          static_cast<size_t>(kept.size()), &opt);
    }

    const PageDocument &m_doc;
    QString m_path;
    lxw_workbook *m_book = nullptr;
    QHash<QString, lxw_format *> m_formats;
    std::vector<lxw_row_t> m_breaks;
    std::list<QByteArray> m_images; // kept until the workbook is written
};

} // namespace

QStringList XlsxExporter::write(const PageDocument &doc, const QString &path) const
{
    // An empty document throws before any file is created; otherwise the one path written is
    // returned.
    if (doc.isEmpty())
        throw ReportError(QStringLiteral("The report has no pages to export."));
    XlsxWriter(doc, path).write();
    return {path};
}

double XlsxExporter::cellNumber(double value, const QString &format)
{
    // Stores the number as the format shows it, so the cell equals the printed text. "#,##0.00"
    // shows 2 decimals and rounds with the pattern "0.00"; text-only formats, more than 12
    // decimals or text that does not parse keep the value.
    const int decimals = shownDecimals(format, value);
    if (decimals < 0 || decimals > 12)
        return value;
    // Rounded by the same code that printed the text.
    const QString plain = decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0'))
                                       : QStringLiteral("0");
    bool ok = false;
    const double shown = formatFloat(plain, value).toDouble(&ok);
    return ok ? shown : value;
}

QString XlsxExporter::numberFormat(const QString &format)
{
    // Sections past the third are dropped, leaving positive, negative and zero.
    QStringList sections = format.split(QLatin1Char(';'));
    while (sections.size() > 3)
        sections.removeLast();
    QStringList out;
    for (const QString &s : std::as_const(sections))
        out.append(numberSection(s));
    // Our empty sections borrow the positive one (with a minus for negatives); the
    // spreadsheet's would show nothing.
    if (out.size() >= 2 && out.at(1).isEmpty())
        out[1] = QStringLiteral("\"-\"") + out.at(0);
    // An empty zero section repeats the positive one.
    if (out.size() == 3 && out.at(2).isEmpty())
        out[2] = out.at(0);
    return out.join(QLatin1Char(';'));
}

QString XlsxExporter::dateFormat(const QString &format)
{
    QString out;
    QString literal;
    // Literals made only of space / : , . - are written bare and others quoted; an empty literal
    // adds nothing.
    auto flush = [&] {
        static const QRegularExpression plain(QStringLiteral("^[ /:,.\\-]*$"));
        if (plain.match(literal).hasMatch())
            out += literal;
        else
            out += quoted(literal);
        literal.clear();
    };
    // n counts the run of equal characters starting at i; each run turns into one token.
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format.at(i);
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n) == ch)
            ++n;
        if (ch == QLatin1Char('\'')) {
            // Otherwise a quote opens text up to the next quote, or to the end when unclosed.
            if (n == 2) { // two quotes stand for one
                literal += ch;
                i += 2;
                continue;
            }
            const qsizetype end = format.indexOf(ch, i + 1);
            literal += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        QString token;
        switch (ch.unicode()) {
        case 'd':
            token = QString(qMin<qsizetype>(n, 4), QLatin1Char('d'));
            break;
        case 'M':
            // Months and minutes both become lowercase m; the spreadsheet tells them apart by
            // their place next to hours or seconds.
            token = QString(qMin<qsizetype>(n, 4), QLatin1Char('m'));
            break;
        case 'y':
            // Exactly two y give "yy"; any other count gives "yyyy".
            token = n == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'h':
        case 'H':
            // h and H both become at most "hh".
            token = QString(qMin<qsizetype>(n, 2), QLatin1Char('h'));
            break;
        case 'm':
        case 's':
            token = QString(qMin<qsizetype>(n, 2), ch);
            break;
        case 'z':
            // Fractions of a second follow a literal point.
            if (literal.endsWith(QLatin1Char('.'))) {
                literal.chop(1);
                token = QStringLiteral(".000");
            }
            break;
        case 'A':
        case 'a':
            // "AP" or "ap" becomes AM/PM and the P is consumed; a lone A or a is dropped.
            if (i + n < format.size() && format.at(i + n).toUpper() == QLatin1Char('P')) {
                token = QStringLiteral("AM/PM");
                ++n;
            }
            break;
        default:
            // Any other character, letters included, joins the literal and is quoted by flush
            // unless it is plain punctuation.
            literal += format.mid(i, n);
            i += n;
            continue;
        }
        if (!token.isEmpty()) {
            // Pending literal text goes out before the token, which keeps the order of the source.
            flush();
            out += token;
        }
        i += n;
    }
    flush();
    return out;
}

} // namespace kx
