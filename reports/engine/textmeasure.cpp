/*
 * Measures and wraps report text in millimetres on a 1x1 image set to 1200 dots per inch, so
 * results do not depend on screen or printer. Per-style data (font bound to that image, metrics,
 * line height, a lazily filled table of Latin-1 advances) lives in entries that entry() creates
 * and finds, checking the most recent style first. wrap splits at line breaks and, with word wrap,
 * keeps paragraphs that fit and lays out only the others.
 */
#include "reports/engine/textmeasure.h"

#include <QTextLayout>

namespace kx {

namespace {

constexpr double kReferenceDpi = 1200;
// 25.4 / 1200 ≈ 0.0212 mm per pixel, so a 100 px advance is about 2.12 mm.
constexpr double kMmPerPixel = 25.4 / kReferenceDpi;

} // namespace

TextMeasure::TextMeasure()
    : m_device(1, 1, QImage::Format_ARGB32)
{
    // 1200 / 0.0254 ≈ 47244 dots per metre; fonts and metrics made on m_device take this
    // resolution.
    const int dpm = qRound(kReferenceDpi / 0.0254);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

TextMeasure::~TextMeasure() = default;

TextMeasure::Entry &TextMeasure::entry(const FontStyle &font)
{
    // Repeated measuring in one style skips the search.
    if (m_last && m_lastStyle == font)
        return *m_last;
    for (auto &[style, e] : m_entries) {
        if (style == font) {
            m_last = e.get();
            m_lastStyle = font;
            return *m_last;
        }
    }
    // Entries sit behind unique_ptr so m_last stays valid when the vector grows.
    auto e = std::make_unique<Entry>();
    e->font = QFont(font.toFont(), &m_device);
    e->metrics = std::make_unique<QFontMetricsF>(e->font, &m_device);
    e->lineHeight = e->metrics->lineSpacing() * kMmPerPixel;
    e->advances.fill(-1);
    m_last = e.get();
    m_lastStyle = font;
    m_entries.emplace_back(font, std::move(e));
    return *m_last;
}

double TextMeasure::quickWidth(Entry &e, const QString &text)
{
    double sum = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Code points from 256 have no table slot, so the whole text gives -1 and the caller
        // measures it properly.
        if (u >= 256)
            return -1;
        double &a = e.advances[u];
        if (a < 0)
            a = e.metrics->horizontalAdvance(c);
        sum += a;
    }
    return sum;
}

double TextMeasure::lineHeight(const FontStyle &font)
{
    return entry(font).lineHeight;
}

double TextMeasure::width(const FontStyle &font, const QString &text)
{
    return entry(font).metrics->horizontalAdvance(text) * kMmPerPixel;
}

QStringList
TextMeasure::wrap(const FontStyle &font, const QString &text, double width, bool wordWrap)
{
    QStringList paragraphs;
    bool breaks = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            breaks = true;
            break;
        }
    }
    if (breaks) {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        paragraphs = t.split(QLatin1Char('\n'));
    } else {
        paragraphs.append(text);
    }
    if (!wordWrap)
        return paragraphs;

    Entry &e = entry(font);
    // Box width in reference pixels; a negative width counts as 0, and 10 mm gives about 472 px.
    const double limitPx = qMax(0.0, width) / kMmPerPixel;
    QStringList lines;
    for (const QString &para : paragraphs) {
        // Most values fit on one line; measuring them is much cheaper than a layout.
        const double quick = quickWidth(e, para);
        // Kept whole when empty, when the summed advances are within 97% of the box, or when full
        // measurement fits; only the rest gets a QTextLayout.
        if (para.isEmpty() || (quick >= 0 && quick <= limitPx * 0.97)
            || e.metrics->horizontalAdvance(para) <= limitPx) {
            lines.append(para);
            continue;
        }
        QTextLayout layout(para, e.font, &m_device);
        QTextOption option;
        // Breaks inside a word only when that word alone is wider than the box.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Creates equal-width lines until the text is used up.
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(limitPx);
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            QString piece = para.mid(line.textStart(), line.textLength());
            // A line broken at a blank keeps the blank at its end; it is not drawn.
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            lines.append(piece);
        }
    }
    return lines;
}

} // namespace kx
