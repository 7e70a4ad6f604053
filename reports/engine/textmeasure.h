#pragma once

#include "reports/engine/reportdocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <array>
#include <memory>

namespace kx {

// Breaks text into lines and measures them in millimetres, the same way for every output device:
// fonts are measured unhinted on a high-resolution reference device, and the lines found here are
// the lines every painter draws. Needs a QGuiApplication.
class TextMeasure
{
public:
    TextMeasure();
    ~TextMeasure();

    // Inner distance between a text box's edge and its text, mm.
    static constexpr double Padding = 0.5;

    double lineHeight(const FontStyle &font);
    double width(const FontStyle &font, const QString &text);
    // Lines of text in a box of the given inner width; without word wrap only line breaks in the
    // text start new lines.
    QStringList wrap(const FontStyle &font, const QString &text, double width, bool wordWrap);

private:
    struct Entry
    {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        double lineHeight = 0; // mm
        std::array<double, 256> advances; // of Latin-1 characters, < 0 until measured
    };
    // Sum of the characters' own advances (px), or -1 for text beyond Latin-1. Shaping does not
    // widen Latin text by more than a hair, so a sum well inside a box means the text fits.
    double quickWidth(Entry &e, const QString &text);
    Entry &entry(const FontStyle &font);

    QImage m_device;
    // A report uses a handful of fonts: found by comparing styles, the last one first.
    std::vector<std::pair<FontStyle, std::unique_ptr<Entry>>> m_entries;
    Entry *m_last = nullptr;
    FontStyle m_lastStyle;
};

} // namespace kx
