#include "reports/engine/textmeasure.h"

#include <QTextLayout>

namespace kx {

namespace {

constexpr double kReferenceDpi = 1200;
constexpr double kMmPerPixel = 25.4 / kReferenceDpi;

QString fontKey(const FontStyle &f)
{
    return f.family + QLatin1Char('|') + QString::number(f.size) + QLatin1Char('|')
        + QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-')
        + QLatin1Char(f.underline ? 'u' : '-');
}

} // namespace

TextMeasure::TextMeasure()
    : m_device(1, 1, QImage::Format_ARGB32)
{
    const int dpm = qRound(kReferenceDpi / 0.0254);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

TextMeasure::~TextMeasure() = default;

TextMeasure::Entry &TextMeasure::entry(const FontStyle &font)
{
    const QString key = fontKey(font);
    if (Entry *e = m_fonts.value(key))
        return *e;
    auto e = std::make_unique<Entry>();
    e->font = QFont(font.toFont(), &m_device);
    e->metrics = std::make_unique<QFontMetricsF>(e->font, &m_device);
    e->advances.fill(-1);
    Entry *raw = e.get();
    m_entries.push_back(std::move(e));
    m_fonts.insert(key, raw);
    return *raw;
}

double TextMeasure::quickWidth(Entry &e, const QString &text)
{
    double sum = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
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
    return entry(font).metrics->lineSpacing() * kMmPerPixel;
}

double TextMeasure::width(const FontStyle &font, const QString &text)
{
    return entry(font).metrics->horizontalAdvance(text) * kMmPerPixel;
}

QStringList
TextMeasure::wrap(const FontStyle &font, const QString &text, double width, bool wordWrap)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = t.split(QLatin1Char('\n'));
    if (!wordWrap)
        return paragraphs;

    Entry &e = entry(font);
    const double limitPx = qMax(0.0, width) / kMmPerPixel;
    QStringList lines;
    for (const QString &para : paragraphs) {
        // Most values fit on one line; measuring them is much cheaper than a layout.
        const double quick = quickWidth(e, para);
        if (para.isEmpty() || (quick >= 0 && quick <= limitPx * 0.97)
            || e.metrics->horizontalAdvance(para) <= limitPx) {
            lines.append(para);
            continue;
        }
        QTextLayout layout(para, e.font, &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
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
