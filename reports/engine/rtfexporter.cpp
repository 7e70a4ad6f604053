// RTF export: every page a section of its own paper size whose body is one table, the rows and
// columns that PageGrid recovers from the page. A text that covers several rows is a vertically
// merged cell; frames, lines and rectangles are the cells' borders.

#include "reports/engine/exporters.h"
#include "reports/engine/pagegrid.h"
#include "reports/engine/reporterror.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>

#include <cmath>

namespace kx {

namespace {

// Millimetres to twips at 1440 twips per inch and 25.4 mm per inch, rounded to the nearest twip:
// 10 mm gives 10 × 1440 / 25.4 = 566.9, so 567.
int twips(double mm)
{
    return static_cast<int>(std::lround(mm * 1440.0 / 25.4));
}

// Text as RTF: control characters escaped, anything outside ASCII as \uN with "?" for readers
// that do not know Unicode.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += ch;
        } else if (u == '\t') {
            out += QStringLiteral("\\tab ");
        } else if (u < 0x20) {
            // Control characters other than tab are dropped, so a newline inside a line of text
            // vanishes; line breaks come only from the separate lines that cellText joins.
            continue;
        } else if (u < 0x80) {
            out += ch;
        } else {
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
        }
    }
    return out;
}

class RtfWriter
{
public:
    explicit RtfWriter(const PageDocument &doc)
        : m_doc(doc)
    {
        // Registering black first makes it colour table index 1.
        color(Qt::black);
    }

    // Pages are rendered before the header because rendering fills the font and colour tables that
    // the header lists. Every piece of document text goes through escaped(), so the result is pure
    // ASCII and the Latin-1 conversion loses nothing.
    QByteArray write()
    {
        QString body;
        for (int p = 0; p < m_doc.pageCount(); ++p)
            body += page(p);

        QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i)
            head += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(escaped(m_fonts.at(i)));
        // The lone ";" is the empty entry 0 that readers treat as the automatic colour, so colours
        // appended to m_colors start at 1.
        head += QStringLiteral("}\n{\\colortbl;");
        for (const QColor &c : std::as_const(m_colors))
            head += QStringLiteral("\\red%1\\green%2\\blue%3;")
                        .arg(c.red())
                        .arg(c.green())
                        .arg(c.blue());
        head += QStringLiteral("}\n");
        if (!m_doc.title.isEmpty())
            head += QStringLiteral("{\\info{\\title %1}}\n").arg(escaped(m_doc.title));
        return (head + body + QStringLiteral("}\n")).toLatin1();
    }

private:
    // Linear search; the 0-based position is the \fN number written in the font table.
    int font(const QString &family)
    {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        return static_cast<int>(i);
    }

    // Index in the colour table (1-based: 0 is the reader's automatic colour).
    int color(const QColor &c)
    {
        // Alpha is masked off, so colours that differ only in transparency share one table entry.
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.cend())
            return it.value();
        m_colors.append(QColor(rgb));
        const int index = static_cast<int>(m_colors.size());
        m_colorIndex.insert(rgb, index);
        return index;
    }

    QString borderWord(const char *side, const GridBorder &b)
    {
        // Sides without a border add nothing to the cell definition.
        if (!b.any())
            return QString();
        // Border widths in twips, at most 75 (the format's limit for a single line).
        const int w = qBound(2, twips(b.width), 75);
        return QStringLiteral("\\clbrdr%1\\brdrs\\brdrw%2\\brdrcf%3")
            .arg(QLatin1String(side))
            .arg(w)
            .arg(color(b.color.isValid() ? b.color : QColor(Qt::black)));
    }

    // The cell definition of slots [c0, c1) of row r: borders of the outer slots, the fill.
    QString cellDefinition(const PageGrid &g,
                           int r,
                           int c0,
                           int c1,
                           const QString &merge,
                           const QString &valign,
                           int right)
    {
        // A cell spanning several slots takes its top and left borders from its first slot and its
        // bottom and right borders from its last.
        const GridSlot &first = g.slot(r, c0);
        const GridSlot &last = g.slot(r, c1 - 1);
        QString def = merge + valign;
        def += borderWord("t", first.top) + borderWord("l", first.left)
            + borderWord("b", last.bottom) + borderWord("r", last.right);
        if (first.fill.isValid())
            def += QStringLiteral("\\clcbpat%1").arg(color(first.fill));
        // \cellx is the cell's right edge in twips from the row's left edge; the caller passes it
        // already made relative to the grid origin.
        def += QStringLiteral("\\cellx%1\n").arg(right);
        return def;
    }

    QString cellText(const PageItem &item, const QStringList &lines)
    {
        QString align = QStringLiteral("\\ql");
        // Right wins over centre, which wins over justify; left is the default.
        if (item.alignment & Qt::AlignRight)
            align = QStringLiteral("\\qr");
        else if (item.alignment & Qt::AlignHCenter)
            align = QStringLiteral("\\qc");
        else if (item.alignment & Qt::AlignJustify)
            align = QStringLiteral("\\qj");
        QString fmt = QStringLiteral("\\f%1\\fs%2\\cf%3")
                          .arg(font(item.font.family))
                          .arg(qMax(2, static_cast<int>(std::lround(item.font.size * 2))))
                          .arg(color(item.color));
        if (item.font.bold)
            fmt += QStringLiteral("\\b");
        if (item.font.italic)
            fmt += QStringLiteral("\\i");
        if (item.font.underline)
            fmt += QStringLiteral("\\ul");
        QStringList parts;
        for (const QString &l : lines)
            parts.append(escaped(l));
        // A negative \sl with \slmult0 fixes the line spacing to exactly the item's line height.
        // Lines are joined with forced \line breaks inside one paragraph.
        return QStringLiteral("\\pard\\intbl%1\\sl-%2\\slmult0{%3 %4}\\cell\n")
            .arg(align)
            .arg(qMax(1, twips(item.lineHeight)))
            .arg(fmt, parts.join(QStringLiteral("\\line ")));
    }

    QString page(int p)
    {
        const PreparedPage &pg = m_doc.pages.at(p);
        const PageGrid g = PageGrid::build(m_doc, p, p);
        // The left and top margins are set to the grid's first column edge and first row top, and
        // the right and bottom margins to 0, so the table sits where the page laid it out.
        const int left = g.columnEdges.isEmpty() ? 0 : twips(g.columnEdges.first());
        const int top = g.rows.empty() ? 0 : twips(g.rows.front().top);
        QString out;
        // Every page after the first starts a new section, which lets each page carry its own
        // paper size.
        if (p > 0)
            out += QStringLiteral("\\sect");
        out += QStringLiteral("\\sectd\\sbkpage\\pgwsxn%1\\pghsxn%2\\marglsxn%3\\margrsxn0"
                              "\\margtsxn%4\\margbsxn0\\headery0\\footery0")
                   .arg(twips(pg.size.width()))
                   .arg(twips(pg.size.height()))
                   .arg(left)
                   .arg(top);
        if (pg.size.width() > pg.size.height())
            out += QStringLiteral("\\lndscpsxn");
        out += QLatin1Char('\n');
        // A page with no grid rows still gets one empty paragraph, so its section is not empty.
        if (g.rowCount() == 0) {
            out += QStringLiteral("\\pard\\plain\\par\n");
            return out;
        }

        const double origin = g.columnEdges.first();
        // Right edge of column c relative to the first column edge: with edges 20, 50 and 80 mm,
        // rightOf(0) is 30 mm, or 1701 twips.
        auto rightOf = [&](int c) {
            return twips(g.columnEdges.at(c + 1) - origin);
        };
        for (int r = 0; r < g.rowCount(); ++r) {
            QString defs;
            QString cells;
            int c = 0;
            while (c < g.columnCount()) {
                const GridSlot &s = g.slot(r, c);
                if (s.block >= 0) {
                    const GridBlock &b = g.blocks.at(static_cast<size_t>(s.block));
                    const PageItem &item = pg.items.at(static_cast<size_t>(b.item));
                    const int end = b.column + b.columnSpan;
                    QString merge;
                    // A text spanning rows becomes a vertical merge: \clvmgf on its first row,
                    // \clvmrg on each row below. Only the first row holds the text.
                    if (b.rowSpan > 1)
                        merge
                            = r == b.row ? QStringLiteral("\\clvmgf") : QStringLiteral("\\clvmrg");
                    QString valign = QStringLiteral("\\clvertalt");
                    if (item.alignment & Qt::AlignVCenter)
                        valign = QStringLiteral("\\clvertalc");
                    else if (item.alignment & Qt::AlignBottom)
                        valign = QStringLiteral("\\clvertalb");
                    defs += cellDefinition(g, r, c, end, merge, valign, rightOf(end - 1));
                    // Frames, lines and rectangles give empty cells, because their shapes are
                    // already expressed by the slot borders.
                    if (r == b.row && item.kind == PageItem::Kind::Text)
                        cells += cellText(item, b.lines);
                    else
                        cells += QStringLiteral("\\pard\\intbl\\cell\n");
                    // Skip the slots the block covers so they are not emitted twice.
                    c = end;
                    continue;
                }
                // Empty slots: one cell for a run of plain ones, one each when they carry
                // borders or a fill.
                int end = c + 1;
                // Adjacent bare slots merge into one cell: bare slots 2, 3 and 4 give a single
                // cell ending at the right edge of column 4. A slot with a border or fill stays a
                // cell of its own.
                if (s.bare()) {
                    while (end < g.columnCount() && g.slot(r, end).block < 0
                           && g.slot(r, end).bare())
                        ++end;
                }
                defs += cellDefinition(g, r, c, end, QString(), QStringLiteral("\\clvertalt"),
                                       rightOf(end - 1));
                cells += QStringLiteral("\\pard\\intbl\\cell\n");
                c = end;
            }
            // A negative \trrh fixes the row height exactly. Zero gap and left indent keep the
            // cell edges on the grid's column edges.
            out += QStringLiteral("\\trowd\\trgaph0\\trleft0\\trpaddl28\\trpaddr28\\trpaddt0"
                                  "\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3"
                                  "\\trrh-%1\n")
                       .arg(qMax(1, twips(g.rows.at(static_cast<size_t>(r)).height())));
            out += defs + cells + QStringLiteral("\\row\n");
        }
        // The tiny final paragraph keeps the last row from merging with a following table and adds
        // barely any height.
        out += QStringLiteral("\\pard\\plain\\fs2\\par\n");
        return out;
    }

    const PageDocument &m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
};

} // namespace

QStringList RtfExporter::write(const PageDocument &doc, const QString &path) const
{
    // Exporting an empty document is refused instead of writing a file with no pages.
    if (doc.isEmpty())
        throw ReportError(QStringLiteral("The report has no pages to export."));
    const QByteArray rtf = RtfWriter(doc).write();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) < 0 || !file.commit())
        throw ReportError(QStringLiteral("The file %1 could not be written.")
                              .arg(QDir::toNativeSeparators(path)));
    return {path};
}

} // namespace kx
