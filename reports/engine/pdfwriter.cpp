/*
 * Writes prepared pages as a PDF 1.4 file straight to a QIODevice, placing text as the renderer
 * measured it on a 1200 dpi reference device. write emits each page's content stream and page
 * object as it goes, recording every object's byte offset in Private. Fonts come last, because
 * only after all pages is each face's set of used glyphs known; the shared resource dictionary,
 * page tree, catalogue, information and cross-reference table follow them. A line is written glyph
 * by glyph with cached pair kerning when each character has a plain glyph, and from Qt's shaped
 * glyph runs otherwise. Fonts are embedded as subset TrueType files under Type0 fonts with
 * ToUnicode maps.
 */
#include "reports/engine/pdfwriter.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace kx {

namespace {

// Text is measured as the renderer measures it: unhinted, on a 1200 dpi reference device.
constexpr double kReferenceDpi = 1200;
// 72 points per inch over 25.4 mm per inch, about 2.835 pt per mm.
constexpr double kPtPerMm = 72.0 / 25.4;
// One reference pixel is 25.4/1200, about 0.0212 mm; kPtPerRefPx is 0.06 pt.
constexpr double kMmPerRefPx = 25.4 / kReferenceDpi;
constexpr double kPtPerRefPx = 72.0 / kReferenceDpi;
// The two sentinels sit at the very bottom of the int range, where no real kerning value in font
// units can land.
constexpr int kComplex = INT_MIN; // a pair that Qt shapes into other glyphs
constexpr int kUnknown = INT_MIN + 1; // a pair not seen yet
// Pairs of characters below 256 are cached in a flat 256x256 table indexed by first*256 + second.
constexpr int kLatinPairs = 256;

// ------------------------------------------------------------------ bytes and numbers

// Three decimals at most, no exponent.
void appendNumber(QByteArray &out, double v)
{
    // Rounds to thousandths before splitting into whole and fraction; 12.3456 becomes 12346 and
    // prints as "12.346", 0.5 prints as "0.5", and -0.0004 rounds to 0 and prints as "0" with no
    // sign.
    long long scaled = std::llround(v * 1000);
    char buf[32];
    int n = 0;
    if (scaled < 0) {
        buf[n++] = '-';
        scaled = -scaled;
    }
    long long whole = scaled / 1000;
    const int frac = static_cast<int>(scaled % 1000);
    char digits[24];
    int t = 0;
    do {
        digits[t++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (t)
        buf[n++] = digits[--t];
    // Trailing zeros of the fraction are dropped digit by digit, so 500 thousandths print as ".5"
    // and 250 as ".25".
    if (frac) {
        buf[n++] = '.';
        buf[n++] = static_cast<char>('0' + frac / 100);
        if (frac % 100) {
            buf[n++] = static_cast<char>('0' + frac / 10 % 10);
            if (frac % 10)
                buf[n++] = static_cast<char>('0' + frac % 10);
        }
    }
    out.append(buf, n);
}

// Each number is followed by a space, so a chain of numbers and an operator string forms a valid
// sequence of PDF tokens.
QByteArray &operator<<(QByteArray &out, double v)
{
    appendNumber(out, v);
    out += ' ';
    return out;
}

QByteArray &operator<<(QByteArray &out, const char *s)
{
    return out.append(s);
}

// Writes the low 16 bits as four upper-case hex digits; both glyph ids and UTF-16 code units are
// written this way.
void appendHex4(QByteArray &out, quint32 g)
{
    static const char hex[] = "0123456789ABCDEF";
    const char b[4] = {hex[(g >> 12) & 15], hex[(g >> 8) & 15], hex[(g >> 4) & 15], hex[g & 15]};
    out.append(b, 4);
}

// A text string as UTF-16 with its byte order mark, in hex.
QByteArray utf16Hex(const QString &text)
{
    // Each QChar is one UTF-16 unit, so characters outside the basic plane come out as their two
    // surrogates in order.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
    return out;
}

// Returns an empty array when zlib reports an error.
QByteArray deflate(const QByteArray &in, int level)
{
    uLongf len = compressBound(static_cast<uLong>(in.size()));
    QByteArray out(static_cast<qsizetype>(len), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &len,
                  reinterpret_cast<const Bytef *>(in.constData()), static_cast<uLong>(in.size()),
                  level)
        != Z_OK)
        return QByteArray();
    out.resize(static_cast<qsizetype>(len));
    return out;
}

// Big-endian reads as TrueType tables store them; an offset past the end yields 0 instead of
// reading outside the table, so a missing table reads as zeros.
quint16 u16(const QByteArray &t, qsizetype o)
{
    if (o < 0 || o + 1 >= t.size())
        return 0;
    return static_cast<quint16>((uchar(t[o]) << 8) | uchar(t[o + 1]));
}

qint16 s16(const QByteArray &t, qsizetype o)
{
    return static_cast<qint16>(u16(t, o));
}

quint32 u32(const QByteArray &t, qsizetype o)
{
    return (quint32(u16(t, o)) << 16) | u16(t, o + 2);
}

// The writers do no bounds checking; callers make sure the offsets exist.
void put16(QByteArray &t, qsizetype o, quint16 v)
{
    t[o] = static_cast<char>(v >> 8);
    t[o + 1] = static_cast<char>(v & 0xff);
}

void put32(QByteArray &t, qsizetype o, quint32 v)
{
    put16(t, o, static_cast<quint16>(v >> 16));
    put16(t, o + 2, static_cast<quint16>(v & 0xffff));
}

void append32(QByteArray &t, quint32 v)
{
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
    t.append(b, 4);
}

// TrueType table checksum: the sum of the table's big-endian 32-bit words with wrap-around, the
// last word padded with zero bytes.
quint32 tableChecksum(const QByteArray &t)
{
    quint32 sum = 0;
    for (qsizetype o = 0; o < t.size(); o += 4) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | (o + i < t.size() ? uchar(t[o + i]) : 0);
        sum += word;
    }
    return sum;
}

// ------------------------------------------------------------------ fonts

QImage referenceDevice()
{
    // 1200 dots per inch over 0.0254 m per inch is about 47244 dots per metre; fonts and metrics
    // made against this image get the reference resolution.
    QImage device(1, 1, QImage::Format_ARGB32);
    const int dpm = qRound(kReferenceDpi / 0.0254);
    device.setDotsPerMeterX(dpm);
    device.setDotsPerMeterY(dpm);
    return device;
}

// One font file, embedded once with the glyphs the document uses.
struct Face
{
    // With the pixel size equal to units per em, one pixel is one font unit, so glyph lookups and
    // advances line up with the hmtx values.
    QRawFont raw; // at a pixel size of one em in font units
    QFont shaping; // the same face at that size, for learning pairs
    bool canShape = false;
    int unitsPerEm = 1000;
    int numGlyphs = 0;
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep;
    std::vector<quint16> advance; // per glyph, font units
    std::vector<quint8> used; // per glyph
    std::vector<quint8> mapped; // per glyph: text has its character
    QHash<quint32, QString> text; // per glyph, for reading the text back
    std::vector<qint32> latinGlyph; // per character below 0x250; -1 until looked up
    QHash<char16_t, quint32> otherGlyph;
    std::vector<int> latinKern; // pairs of characters below 256, font units; kUnknown
    QHash<quint32, int> otherKern;
    QByteArray name; // resource name, F1...
    QByteArray postscriptName;
    int object = 0; // the Type0 font

    // Glyphs past the last long metric use the last advance, as the hmtx format has it; without
    // metrics the advance is 0.
    quint16 advanceOf(quint32 g) const
    {
        if (advance.empty())
            return 0;
        return g < advance.size() ? advance[g] : advance.back();
    }
    // The first character that reaches a glyph becomes its text for the ToUnicode map; later
    // characters with the same glyph leave that entry alone.
    void use(quint32 g, char16_t c)
    {
        if (g >= used.size() || mapped[g])
            return;
        used[g] = 1;
        mapped[g] = 1;
        text.insert(g, QString(QChar(c)));
    }
    // Marks a glyph for the subset without giving it text, for glyphs that come from shaping.
    void use(quint32 g)
    {
        if (g < used.size())
            used[g] = 1;
    }
    // Lookups are cached, including a result of 0, so each character is asked of the font once.
    quint32 glyphFor(char16_t c)
    {
        if (c < latinGlyph.size()) {
            qint32 &g = latinGlyph[c];
            if (g < 0)
                g = static_cast<qint32>(lookUp(c));
            return static_cast<quint32>(g);
        }
        auto it = otherGlyph.find(c);
        if (it == otherGlyph.end())
            it = otherGlyph.insert(c, lookUp(c));
        return *it;
    }
    // Returns 0, the missing glyph, when the font has no single glyph for the character.
    quint32 lookUp(char16_t c) const
    {
        const QChar ch(c);
        quint32 g = 0;
        int n = 1;
        if (!raw.glyphIndexesForChars(&ch, 1, &g, &n) || n != 1)
            return 0;
        return g;
    }
};

// Control characters of both C0 and C1 ranges never count as simple, so lines holding them are
// shaped by Qt.
bool simpleCharacter(char16_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return false;
    if (c < 0x250)
        return true;
    // General punctuation and currency signs.
    return (c >= 0x2000 && c < 0x2070) || (c >= 0x20a0 && c < 0x20d0);
}

// A font style resolved for writing: the face that holds its glyphs, and its size, ascent and
// underline metrics measured on the reference device, in millimetres.
struct Style
{
    FontStyle font;
    Face *face = nullptr;
    QFont reference; // on the reference device, as the renderer measured
    double sizePt = 10;
    double ascentMm = 0;
    double underlinePosMm = 0;
    double underlineWidthMm = 0;
};

// Keeps only ASCII letters, digits and hyphens of family-style; family "My Font" with style "Bold
// Italic" gives "MyFont-BoldItalic", and when nothing usable is left the name is "Font".
QByteArray postscriptName(const QRawFont &raw)
{
    QByteArray out;
    const QString full = raw.familyName() + QLatin1Char('-') + raw.styleName();
    for (const QChar c : full) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            out += static_cast<char>(c.unicode());
    }
    if (out.isEmpty() || out == "-")
        out = "Font";
    return out;
}

} // namespace

// ------------------------------------------------------------------ writer state

struct PdfDocumentWriter::Private
{
    QImage device = referenceDevice();
    std::vector<std::unique_ptr<Face>> faces;
    QHash<QString, Face *> faceByName;
    std::vector<std::unique_ptr<Style>> styles;
    Style *lastStyle = nullptr;

    // output
    QIODevice *out = nullptr;
    qint64 pos = 0;
    bool ok = true;
    // Indexed by object number; 0 stays unused because PDF object numbers start at 1.
    std::vector<qint64> offsets; // per object number; [0] unused
    QHash<qint64, QByteArray> imageByKey; // cache key -> name
    // Pictures decoded anew have new cache keys, so they are also found by a hash of their pixels,
    // compared in full on lookup.
    QMultiHash<size_t, std::pair<QImage, QByteArray>> imageByContent; // -> image, name
    int imageCount = 0;
    // Ordered by alpha, so the ExtGState entries come out in ascending order.
    std::map<int, QByteArray> alphaStates; // alpha 1..254 -> name
    QByteArray imageResources;

    // Hands out object numbers before their objects are written, so objects can refer forward; the
    // offset stays -1 until beginObject records it.
    int reserve()
    {
        offsets.push_back(-1);
        return static_cast<int>(offsets.size() - 1);
    }
    // After the first short write every later put is skipped, and write reports the failure
    // through ok.
    void put(const QByteArray &bytes)
    {
        if (!ok)
            return;
        if (out->write(bytes) != bytes.size())
            ok = false;
        pos += bytes.size();
    }
    void beginObject(int object)
    {
        offsets[size_t(object)] = pos;
        put(QByteArray::number(object) + " 0 obj\n");
    }
    // Length is the size of the data as stored, after deflating when compress is set.
    void
    stream(int object, const QByteArray &dict, const QByteArray &data, bool compress, int level)
    {
        const QByteArray body = compress ? deflate(data, level) : data;
        beginObject(object);
        QByteArray head = "<<" + dict + " /Length " + QByteArray::number(body.size());
        if (compress)
            head += " /Filter /FlateDecode";
        put(head + " >>\nstream\n");
        put(body);
        put("\nendstream\nendobj\n");
    }

    Face *faceFor(const QRawFont &raw);
    Style *styleFor(const FontStyle &font);
    int kerning(Face &face, char16_t a, char16_t b, quint32 ga, quint32 gb);
    QByteArray imageName(const QImage &image, int level);
    QByteArray alphaName(int alpha);
    void writeFace(Face &face, int index);
};

Face *PdfDocumentWriter::Private::faceFor(const QRawFont &raw)
{
    // Faces are shared by family, style name, weight and style, so every style and every shaped
    // run using the same face adds glyphs to one embedded subset.
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|')
        + QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
    if (Face *f = faceByName.value(key))
        return f;
    auto face = std::make_unique<Face>();
    // Units per em are rounded and raised to at least 16.
    face->unitsPerEm = qMax(16, qRound(raw.unitsPerEm()));
    face->raw = raw;
    face->raw.setPixelSize(face->unitsPerEm);
    face->head = raw.fontTable("head");
    face->hhea = raw.fontTable("hhea");
    face->maxp = raw.fontTable("maxp");
    face->hmtx = raw.fontTable("hmtx");
    face->loca = raw.fontTable("loca");
    face->glyf = raw.fontTable("glyf");
    face->cvt = raw.fontTable("cvt ");
    face->fpgm = raw.fontTable("fpgm");
    face->prep = raw.fontTable("prep");
    // numGlyphs sits at offset 4 of maxp; numberOfHMetrics at offset 34 of hhea, clamped to what
    // hmtx holds at 4 bytes per long metric, advance first.
    face->numGlyphs = u16(face->maxp, 4);
    const int metrics = qMin<int>(u16(face->hhea, 34), static_cast<int>(face->hmtx.size() / 4));
    face->advance.resize(static_cast<size_t>(qMax(metrics, 1)));
    for (int g = 0; g < metrics; ++g)
        face->advance[size_t(g)] = u16(face->hmtx, g * 4);
    face->used.assign(static_cast<size_t>(qMax(face->numGlyphs, 1)), 0);
    face->mapped.assign(face->used.size(), 0);
    // Glyph 0 is always kept in the subset.
    face->used[0] = 1;
    face->latinGlyph.assign(0x250, -1);
    face->latinKern.assign(size_t(kLatinPairs) * kLatinPairs, kUnknown);
    // Resource names are F1, F2 and so on in the order faces are first met.
    face->name = "F" + QByteArray::number(static_cast<int>(faces.size() + 1));
    face->postscriptName = postscriptName(raw);
    Face *f = face.get();
    faces.push_back(std::move(face));
    faceByName.insert(key, f);
    return f;
}

Style *PdfDocumentWriter::Private::styleFor(const FontStyle &font)
{
    // Consecutive text items usually share a font, so the last style found is checked before the
    // whole list.
    if (lastStyle && lastStyle->font == font)
        return lastStyle;
    for (const auto &s : styles) {
        if (s->font == font)
            return lastStyle = s.get();
    }
    auto s = std::make_unique<Style>();
    s->font = font;
    // Bound to the reference device, so metrics and layouts match what the renderer measured.
    s->reference = QFont(font.toFont(), &device);
    const QFontMetricsF fm(s->reference, &device);
    s->sizePt = font.size > 0 ? font.size : 1;
    s->ascentMm = fm.ascent() * kMmPerRefPx;
    s->underlinePosMm = fm.underlinePos() * kMmPerRefPx;
    s->underlineWidthMm = qMax(fm.lineWidth(), 1.0) * kMmPerRefPx;
    QFont plain = s->reference;
    // The face is looked up without underline; underlines are drawn as rectangles in write
    // instead.
    plain.setUnderline(false);
    s->face = faceFor(QRawFont::fromFont(plain));
    // The shaping font is set once per face, from the first style that reaches it, at a pixel size
    // of one em so shaped positions come in font units.
    if (!s->face->canShape) {
        QFont shaping = font.toFont();
        shaping.setUnderline(false);
        shaping.setPixelSize(s->face->unitsPerEm);
        s->face->shaping = shaping;
        s->face->canShape = true;
    }
    styles.push_back(std::move(s));
    return lastStyle = styles.back().get();
}

// The kerning Qt's shaping puts between two characters (font units), or kComplex when it
// shapes them into other glyphs than their own.
int PdfDocumentWriter::Private::kerning(Face &face, char16_t a, char16_t b, quint32 ga, quint32 gb)
{
    const bool latin = a < kLatinPairs && b < kLatinPairs;
    // Pairs outside the Latin table are keyed by packing the first character above the second into
    // 32 bits.
    const int known = latin ? face.latinKern[size_t(a) * kLatinPairs + b]
                            : face.otherKern.value((quint32(a) << 16) | b, kUnknown);
    if (known != kUnknown)
        return known;
    int kern = kComplex;
    const QChar pair[2] = {QChar(a), QChar(b)};
    // Lays out just the two characters with the face's shaping font so that Qt applies its own
    // kerning.
    QTextLayout layout(QString(pair, 2), face.shaping);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Q_UNUSED(line);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() == 1) {
        const QList<quint32> ids = runs.first().glyphIndexes();
        const QList<QPointF> at = runs.first().positions();
        const QRawFont raw = runs.first().rawFont();
        // The result counts only when Qt kept both characters as their own glyphs in one run of
        // the same face; ligatures, fallback fonts or reordering leave kComplex.
        if (ids.size() == 2 && at.size() == 2 && ids.at(0) == ga && ids.at(1) == gb
            && raw.familyName() == face.raw.familyName() && raw.styleName() == face.raw.styleName())
            kern = qRound(at.at(1).x() - at.at(0).x() - face.advanceOf(ga));
    }
    // Both kerning values and kComplex are cached, so each pair is shaped at most once per face.
    if (latin)
        face.latinKern[size_t(a) * kLatinPairs + b] = kern;
    else
        face.otherKern.insert((quint32(a) << 16) | b, kern);
    return kern;
}

// Returns the resource name of an image, writing the image object and, when needed, its soft mask
// the first time the picture is seen.
QByteArray PdfDocumentWriter::Private::imageName(const QImage &image, int level)
{
    // The same picture is often decoded anew for every page: known by its pixels too.
    const auto known = imageByKey.constFind(image.cacheKey());
    if (known != imageByKey.cend())
        return *known;
    // The size is part of the seed, so equal bytes in differently shaped images do not hash alike.
    const size_t content = qHashBits(image.constBits(), size_t(image.sizeInBytes()),
                                     qHash(image.size().width() * 65536 + image.size().height()));
    for (auto it = imageByContent.constFind(content);
         it != imageByContent.cend() && it.key() == content; ++it) {
        // Equal hashes are confirmed by comparing whole images before a name is reused.
        if (it->first == image) {
            imageByKey.insert(image.cacheKey(), it->second);
            return it->second;
        }
    }
    // The object number is taken and listed in the shared XObject resources before the stream is
    // written.
    const int object = reserve();
    const QByteArray name = "Im" + QByteArray::number(++imageCount);
    imageByKey.insert(image.cacheKey(), name);
    imageByContent.insert(content, {image, name});
    imageResources += " /" + name + ' ' + QByteArray::number(object) + " 0 R";

    // Split into 8-bit RGB samples and a separate alpha channel, since PDF images carry
    // transparency in a soft mask.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width();
    const int h = rgba.height();
    QByteArray rgb;
    QByteArray alpha;
    rgb.reserve(qsizetype(w) * h * 3);
    bool hasAlpha = false;
    alpha.reserve(qsizetype(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *line = rgba.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar *p = line + x * 4;
            rgb.append(reinterpret_cast<const char *>(p), 3);
            alpha.append(static_cast<char>(p[3]));
            hasAlpha = hasAlpha || p[3] != 255;
        }
    }
    QByteArray dict = " /Type /XObject /Subtype /Image /Width " + QByteArray::number(w)
        + " /Height " + QByteArray::number(h) + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    // The soft mask is written only when at least one pixel is not fully opaque.
    if (hasAlpha) {
        const int mask = reserve();
        stream(mask,
               " /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) + " /Height "
                   + QByteArray::number(h) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
               alpha, true, level);
        dict += " /SMask " + QByteArray::number(mask) + " 0 R";
    }
    stream(object, dict, rgb, true, level);
    return name;
}

QByteArray PdfDocumentWriter::Private::alphaName(int alpha)
{
    auto it = alphaStates.find(alpha);
    if (it == alphaStates.end())
        it = alphaStates.emplace(alpha, "GA" + QByteArray::number(alpha)).first;
    return it->second;
}

// The font as a CID-keyed TrueType font: the subset font file, its descriptor, the widths of the
// glyphs used and the table from glyphs to characters.
void PdfDocumentWriter::Private::writeFace(Face &face, int index)
{
    // Glyphs used, with the parts of composite glyphs.
    const int locFormat = s16(face.head, 50);
    const int n = face.numGlyphs;
    auto offsetOf = [&](int g) -> qsizetype {
        return locFormat == 0 ? qsizetype(u16(face.loca, g * 2)) * 2
                              : qsizetype(u32(face.loca, qsizetype(g) * 4));
    };
    // Work list for closing the used set over composite glyphs, whose parts must be embedded too.
    std::vector<int> todo;
    for (int g = 0; g < n; ++g)
        if (face.used[size_t(g)])
            todo.push_back(g);
    while (!todo.empty()) {
        const int g = todo.back();
        todo.pop_back();
        const qsizetype start = offsetOf(g);
        const qsizetype end = offsetOf(g + 1);
        // Glyphs shorter than their 10-byte header or with a non-negative contour count are simple
        // and have no parts.
        if (end - start < 10 || s16(face.glyf, start) >= 0)
            continue;
        // Walks the composite components as the TrueType glyf format lays them out: flags and
        // glyph index, arguments as words or bytes, then a scale of 2, 4 or 8 bytes; the
        // more-components flag or the glyph's end stops the walk.
        qsizetype p = start + 10;
        for (;;) {
            const quint16 flags = u16(face.glyf, p);
            const quint16 part = u16(face.glyf, p + 2);
            if (part < n && !face.used[part]) {
                face.used[part] = 1;
                todo.push_back(part);
            }
            p += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                p += 2;
            else if (flags & 0x0040)
                p += 4;
            else if (flags & 0x0080)
                p += 8;
            if (!(flags & 0x0020) || p >= end)
                break;
        }
    }
    QByteArray glyf;
    QByteArray loca;
    // Unused glyphs keep their place as zero-length entries, so glyph ids stay the same; content
    // streams and the identity CID map rely on the original ids.
    for (int g = 0; g < n; ++g) {
        append32(loca, static_cast<quint32>(glyf.size()));
        if (!face.used[size_t(g)])
            continue;
        const qsizetype start = offsetOf(g);
        const qsizetype end = offsetOf(g + 1);
        if (end > start && end <= face.glyf.size())
            glyf += face.glyf.mid(start, end - start);
        // Each glyph is padded to four bytes so every 32-bit loca offset is aligned.
        while (glyf.size() % 4)
            glyf += '\0';
    }
    append32(loca, static_cast<quint32>(glyf.size()));
    // The checksum adjustment is zeroed and the loca format set to long, matching the rebuilt
    // 32-bit loca.
    QByteArray head = face.head;
    if (head.size() >= 54) {
        put32(head, 8, 0); // checkSumAdjustment
        put16(head, 50, 1); // long offsets
    }
    // Listed in tag order, which the table directory needs; tables the font lacks are dropped.
    std::vector<std::pair<QByteArray, QByteArray>> tables
        = {{"cvt ", face.cvt}, {"fpgm", face.fpgm}, {"glyf", glyf},
           {"head", head},     {"hhea", face.hhea}, {"hmtx", face.hmtx},
           {"loca", loca},     {"maxp", face.maxp}, {"prep", face.prep}};
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [](const auto &t) { return t.second.isEmpty(); }),
                 tables.end());
    const int count = static_cast<int>(tables.size());
    // searchRange, entrySelector and rangeShift of the offset table; for 9 tables power is 8, so
    // 128, 3 and 9*16-128 = 16.
    int power = 1;
    int selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray file;
    append32(file, 0x00010000);
    file += char(0);
    file += char(count);
    file += char((power * 16) >> 8);
    file += char((power * 16) & 0xff);
    file += char(0);
    file += char(selector);
    file += char((count * 16 - power * 16) >> 8);
    file += char((count * 16 - power * 16) & 0xff);
    // Tables start after the 12-byte header and 16 bytes of directory per table, each at a
    // four-byte boundary.
    quint32 offset = 12 + 16 * count;
    for (const auto &t : tables) {
        file += t.first;
        append32(file, tableChecksum(t.second));
        append32(file, offset);
        append32(file, static_cast<quint32>(t.second.size()));
        offset += (static_cast<quint32>(t.second.size()) + 3) & ~3u;
    }
    for (const auto &t : tables) {
        file += t.second;
        while (file.size() % 4)
            file += '\0';
    }

    // PDF glyph space has 1000 units per em; a 2048-unit font scales by about 0.488.
    const double scale = 1000.0 / face.unitsPerEm;
    QByteArray tag;
    // Six letters from the face's index, base 26: index 0 gives AAAAAA, index 27 gives AAAABB.
    for (int i = 5, k = index; i >= 0; --i, k /= 26)
        tag.prepend(static_cast<char>('A' + k % 26));
    const QByteArray baseName = tag + '+' + face.postscriptName;
    const int fileObject = reserve();
    const int descriptor = reserve();
    const int cidFont = reserve();
    const int toUnicode = reserve();
    // Length1 gives the size of the font file before compression.
    stream(fileObject, " /Length1 " + QByteArray::number(file.size()), file, true, 6);

    QByteArray d;
    d << "<< /Type /FontDescriptor /FontName /";
    d += baseName;
    // 32 marks the font non-symbolic; 96 adds the italic flag for any style other than normal.
    d << " /Flags" << (face.raw.style() == QFont::StyleNormal ? " 32" : " 96");
    d << " /FontBBox [";
    d += ' ';
    // xMin, yMin, xMax and yMax of the head table, scaled to glyph space.
    d << s16(head, 36) * scale << s16(head, 38) * scale << s16(head, 40) * scale
      << s16(head, 42) * scale;
    d << "] /ItalicAngle " << (face.raw.style() == QFont::StyleNormal ? 0.0 : -12.0);
    // Ascender and descender at offsets 4 and 6 of hhea.
    d << "/Ascent " << s16(face.hhea, 4) * scale << "/Descent " << s16(face.hhea, 6) * scale;
    d << "/CapHeight " << s16(face.hhea, 4) * scale << "/StemV 80 /FontFile2 ";
    d += QByteArray::number(fileObject) + " 0 R >>\nendobj\n";
    beginObject(descriptor);
    put(d);

    QByteArray widths;
    // Widths are listed only for glyphs in the subset, each as its own one-element range.
    for (int g = 0; g < n; ++g) {
        if (!face.used[size_t(g)])
            continue;
        widths += QByteArray::number(g) + " [";
        appendNumber(widths, face.advanceOf(quint32(g)) * scale);
        widths += "] ";
    }
    beginObject(cidFont);
    put("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName
        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
          " /FontDescriptor "
        + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W [" + widths
        + "] >>\nendobj\n");

    // The ToUnicode map reads glyph ids as two-byte codes, matching the Identity-H encoding of the
    // Type0 font.
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint32, QString>> mapped;
    for (auto it = face.text.cbegin(); it != face.text.cend(); ++it)
        mapped.emplace_back(it.key(), it.value());
    std::sort(mapped.begin(), mapped.end(),
              [](const auto &x, const auto &y) { return x.first < y.first; });
    // Mappings go out in blocks of at most 100 bfchar entries.
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t end = qMin(mapped.size(), i + 100);
        cmap += QByteArray::number(static_cast<int>(end - i)) + " beginbfchar\n";
        for (size_t k = i; k < end; ++k) {
            cmap += '<';
            appendHex4(cmap, mapped[k].first);
            cmap += "> <";
            for (const QChar c : mapped[k].second)
                appendHex4(cmap, c.unicode());
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    stream(toUnicode, QByteArray(), cmap, true, 6);

    // The Type0 object number was reserved by write before this call, so it matches the font
    // resource list.
    beginObject(face.object);
    put("<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName
        + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont)
        + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");
}

// ------------------------------------------------------------------ pages

namespace {

// The content stream of one page and the graphics state it has set.
class Content
{
public:
    // Keeps the page height in points to flip the y axis, since PDF measures up from the bottom.
    Content(double pageHeightMm)
        : m_height(pageHeightMm * kPtPerMm)
    {
        m_out.reserve(16384);
        m_out += "2 J 0 j\n"; // square caps and mitred joins, as the painters' pens
    }

    QByteArray &out() { return m_out; }
    double x(double mm) const { return mm * kPtPerMm; }
    double y(double mm) const { return m_height - mm * kPtPerMm; }

    void fill(const QColor &c, const std::function<QByteArray(int)> &alpha)
    {
        colour(c, m_fill, "rg\n", alpha);
    }
    void stroke(const QColor &c, const std::function<QByteArray(int)> &alpha)
    {
        colour(c, m_stroke, "RG\n", alpha);
    }
    void lineWidth(double pt)
    {
        if (pt == m_width)
            return;
        m_width = pt;
        m_out << pt << "w\n";
    }

private:
    // Colour operators and alpha states are written only on change; one alpha value is tracked for
    // fill and stroke together, and its graphics state is named through the callback.
    void colour(const QColor &c,
                QRgb &current,
                const char *op,
                const std::function<QByteArray(int)> &alpha)
    {
        const QRgb rgba = c.rgba();
        if (rgba == current)
            return;
        current = rgba;
        m_out << c.redF() << c.greenF() << c.blueF() << op;
        const int a = qAlpha(rgba);
        if (a != m_alpha) {
            m_alpha = a;
            m_out += '/' + alpha(a) + " gs\n";
        }
    }

    QByteArray m_out;
    double m_height;
    // The starting values match the PDF defaults of opaque black and a line width of 1, so nothing
    // is written until they change.
    QRgb m_fill = qRgba(0, 0, 0, 255);
    QRgb m_stroke = qRgba(0, 0, 0, 255);
    double m_width = 1;
    int m_alpha = 255;
};

} // namespace

PdfDocumentWriter::PdfDocumentWriter()
    : d(new Private)
{ }

PdfDocumentWriter::~PdfDocumentWriter()
{
    delete d;
}

bool PdfDocumentWriter::write(const PageDocument &doc, QIODevice &out)
{
    d->out = &out;
    d->pos = 0;
    d->ok = true;
    // Object 0 is the free head of the cross-reference table; the catalogue, page tree, resources
    // and information are reserved first so every page can refer to them.
    d->offsets.assign(1, -1);
    const int catalog = d->reserve();
    const int pagesObject = d->reserve();
    const int resources = d->reserve();
    const int info = d->reserve();
    d->put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

    // Lets Content name alpha states without knowing the writer, registering each alpha in Private
    // as it is first used.
    const std::function<QByteArray(int)> alpha = [this](int a) {
        return d->alphaName(a);
    };
    QByteArray kids;
    // Scratch buffers reused for every line of every page.
    std::vector<quint32> glyphs;
    std::vector<int> kerns;
    for (const PreparedPage &page : doc.pages) {
        Content c(page.size.height());
        QByteArray &s = c.out();
        auto frame = [&](const FrameStyle &f, const QRectF &r) {
            if (!f.any())
                return;
            c.stroke(f.color, alpha);
            // Lines thinner than one reference pixel (0.06 pt) are widened to it.
            c.lineWidth(qMax(f.width * kPtPerMm, kPtPerRefPx));
            auto line = [&](QPointF a, QPointF b) {
                s << c.x(a.x()) << c.y(a.y()) << "m " << c.x(b.x()) << c.y(b.y()) << "l S\n";
            };
            if (f.left)
                line(r.topLeft(), r.bottomLeft());
            if (f.top)
                line(r.topLeft(), r.topRight());
            if (f.right)
                line(r.topRight(), r.bottomRight());
            if (f.bottom)
                line(r.bottomLeft(), r.bottomRight());
        };
        auto fillRect = [&](const QRectF &r, const QColor &colour) {
            c.fill(colour, alpha);
            // PDF rectangles are given by their lower-left corner, which is the item's bottom edge
            // after flipping.
            s << c.x(r.left()) << c.y(r.bottom()) << r.width() * kPtPerMm << r.height() * kPtPerMm
              << "re f\n";
        };
        for (const PageItem &item : page.items) {
            switch (item.kind) {
            case PageItem::Kind::Line:
                c.stroke(item.color, alpha);
                c.lineWidth(qMax(item.penWidth * kPtPerMm, kPtPerRefPx));
                s << c.x(item.line.x1()) << c.y(item.line.y1()) << "m " << c.x(item.line.x2())
                  << c.y(item.line.y2()) << "l S\n";
                break;
            case PageItem::Kind::Rect:
                // A fully transparent fill writes nothing.
                if (item.fill.isValid() && item.fill.alpha() > 0)
                    fillRect(item.rect, item.fill);
                if (item.penWidth > 0) {
                    c.stroke(item.color, alpha);
                    c.lineWidth(qMax(item.penWidth * kPtPerMm, kPtPerRefPx));
                    s << c.x(item.rect.left()) << c.y(item.rect.bottom())
                      << item.rect.width() * kPtPerMm << item.rect.height() * kPtPerMm << "re S\n";
                }
                break;
            case PageItem::Kind::Image: {
                if (!item.image.isNull()) {
                    QRectF target = item.rect;
                    if (item.keepAspect) {
                        target.setSize(QSizeF(item.image.size())
                                           .scaled(item.rect.size(), Qt::KeepAspectRatio));
                        if (item.center)
                            target.moveCenter(item.rect.center());
                    }
                    const QByteArray name = d->imageName(item.image, compression);
                    // The matrix maps the image's unit square onto the target rectangle,
                    // bottom-left corner first.
                    s << "q " << target.width() * kPtPerMm << "0 0 " << target.height() * kPtPerMm
                      << c.x(target.left()) << c.y(target.bottom()) << "cm /";
                    s += name + " Do Q\n";
                }
                frame(item.frame, item.rect);
                break;
            }
            case PageItem::Kind::Text: {
                const QRectF &r = item.rect;
                if (item.fill.isValid() && item.fill.alpha() > 0)
                    fillRect(r, item.fill);
                if (!item.lines.isEmpty()) {
                    Style &style = *d->styleFor(item.font);
                    Face &face = *style.face;
                    const double lh = item.lineHeight;
                    const double pad = item.padding;
                    const double top = item.firstLineTop(r);
                    const double left = r.left() + pad;
                    const double room = r.width() - 2 * pad;
                    // Millimetres per font unit: 10 pt in a 1000-unit font is 3.528 mm per em, or
                    // 0.003528 mm per unit.
                    const double unitMm = style.sizePt / kPtPerMm / face.unitsPerEm;
                    c.fill(item.color, alpha);
                    bool inText = false;
                    for (qsizetype i = 0; i < item.lines.size(); ++i) {
                        const QString &line = item.lines.at(i);
                        if (line.isEmpty())
                            continue;
                        // Lines stand lineHeight apart, their baselines one ascent below each
                        // line's top.
                        const double baseline = top + i * lh + style.ascentMm;
                        // Glyph by glyph with pair kerning while the line allows it.
                        glyphs.clear();
                        kerns.clear();
                        bool simple = true;
                        qint64 units = 0;
                        char16_t before = 0;
                        for (const QChar ch : line) {
                            const char16_t u = ch.unicode();
                            // A character outside the simple ranges or without a glyph of its own
                            // sends the whole line to shaping.
                            const quint32 g = simpleCharacter(u) ? face.glyphFor(u) : 0;
                            if (g == 0) {
                                simple = false;
                                break;
                            }
                            int kern = 0;
                            if (!glyphs.empty()) {
                                kern = d->kerning(face, before, u, glyphs.back(), g);
                                if (kern == kComplex) {
                                    simple = false;
                                    break;
                                }
                            }
                            kerns.push_back(kern);
                            glyphs.push_back(g);
                            // The line's width in font units: every advance plus every kerning in
                            // front of a glyph.
                            units += kern + face.advanceOf(g);
                            before = u;
                        }
                        double widthMm = 0;
                        if (simple)
                            widthMm = units * unitMm;
                        QTextLayout layout;
                        // The layout supplies both the width and the glyph runs of a shaped line.
                        if (!simple) {
                            layout.setText(line);
                            layout.setFont(style.reference);
                            layout.beginLayout();
                            QTextLine tl = layout.createLine();
                            layout.endLayout();
                            widthMm = tl.naturalTextWidth() * kMmPerRefPx;
                        }
                        double x = left;
                        if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter))
                            x = item.alignment & Qt::AlignRight ? left + room - widthMm
                                                                : left + (room - widthMm) / 2;
                        if (simple) {
                            // BT and the font are written once for consecutive simple lines of the
                            // item; each line sets its own matrix.
                            if (!inText) {
                                s += "BT /" + face.name + ' ';
                                s << style.sizePt << "Tf\n";
                                inText = true;
                            }
                            s << "1 0 0 1 " << c.x(x) << c.y(baseline) << "Tm ";
                            bool kerned = false;
                            // kerns[0] is always 0, so only the later entries decide between TJ
                            // and Tj.
                            for (size_t k = 1; k < kerns.size() && !kerned; ++k)
                                kerned = kerns[k] != 0;
                            s += kerned ? "[<" : "<";
                            for (size_t k = 0; k < glyphs.size(); ++k) {
                                if (kerned && kerns[k] != 0) {
                                    s += "> ";
                                    // TJ moves the next glyph left by its number in thousandths of
                                    // an em, so a kerning of -20 in a 1000-unit font becomes 20.
                                    appendNumber(s, -kerns[k] * 1000.0 / face.unitsPerEm);
                                    s += " <";
                                }
                                appendHex4(s, glyphs[k]);
                                // One glyph per character on this path, so index k of the line is
                                // the glyph's character.
                                face.use(glyphs[k], line.at(qsizetype(k)).unicode());
                            }
                            s += kerned ? ">] TJ\n" : "> Tj\n";
                        } else {
                            // The marked-content span must wrap a whole text object, so a running
                            // one is closed first.
                            if (inText) {
                                s += "ET\n";
                                inText = false;
                            }
                            // Shaped by Qt; readers get the line's own text.
                            s += "/Span << /ActualText " + utf16Hex(line) + " >> BDC\nBT\n";
                            // Glyph run positions are measured from the line's top; subtracting
                            // the ascent makes them relative to the baseline.
                            const double ascent = layout.lineAt(0).ascent();
                            for (const QGlyphRun &run : layout.glyphRuns()) {
                                // Each run may use a fallback font, which becomes a face of its
                                // own and is embedded too.
                                Face &runFace = *d->faceFor(run.rawFont());
                                // The run's pixel size is at 1200 dpi, so pixels times 0.06 give
                                // points.
                                const double runPt = run.rawFont().pixelSize() * kPtPerRefPx;
                                s += '/' + runFace.name + ' ';
                                s << runPt << "Tf\n";
                                const QList<quint32> ids = run.glyphIndexes();
                                const QList<QPointF> at = run.positions();
                                for (qsizetype k = 0; k < ids.size() && k < at.size(); ++k) {
                                    // Shaped glyphs get no text of their own; readers take the
                                    // text from ActualText.
                                    runFace.use(ids.at(k));
                                    s << "1 0 0 1 " << c.x(x + at.at(k).x() * kMmPerRefPx)
                                      << c.y(baseline + (at.at(k).y() - ascent) * kMmPerRefPx)
                                      << "Tm <";
                                    appendHex4(s, ids.at(k));
                                    s += "> Tj\n";
                                }
                            }
                            s += "ET\nEMC\n";
                        }
                        // The text object is closed before the underline is drawn as a filled
                        // rectangle.
                        if (item.font.underline) {
                            if (inText) {
                                s += "ET\n";
                                inText = false;
                            }
                            const double under = baseline + style.underlinePosMm;
                            // The rectangle is centred on the underline position, its lower edge
                            // half the line width below it.
                            s << c.x(x) << c.y(under + style.underlineWidthMm / 2)
                              << widthMm * kPtPerMm << style.underlineWidthMm * kPtPerMm
                              << "re f\n";
                        }
                    }
                    if (inText)
                        s += "ET\n";
                }
                frame(item.frame, r);
                break;
            }
            }
        }
        // Reserved only now; the content stream goes out before the page object that refers to it.
        const int pageObject = d->reserve();
        const int contentObject = d->reserve();
        d->stream(contentObject, QByteArray(), s, compression > 0, compression);
        d->beginObject(pageObject);
        QByteArray p
            = "<< /Type /Page /Parent " + QByteArray::number(pagesObject) + " 0 R /MediaBox [0 0 ";
        p << page.size.width() * kPtPerMm << page.size.height() * kPtPerMm;
        p += "] /Resources " + QByteArray::number(resources) + " 0 R /Contents "
            + QByteArray::number(contentObject) + " 0 R >>\nendobj\n";
        d->put(p);
        kids += QByteArray::number(pageObject) + " 0 R ";
        // Stops after the page whose writing failed.
        if (!d->ok)
            return false;
    }

    // Fonts, resources, the page tree, the catalogue and the information.
    QByteArray fonts;
    // Fonts go out only now, when every page has marked the glyphs it uses; each face's Type0
    // object number is reserved right before writing it.
    for (size_t i = 0; i < d->faces.size(); ++i) {
        Face &face = *d->faces[i];
        face.object = d->reserve();
        d->writeFace(face, static_cast<int>(i));
        fonts += " /" + face.name + ' ' + QByteArray::number(face.object) + " 0 R";
    }
    // One resource dictionary is shared by all pages, holding every font, image and alpha state of
    // the document.
    QByteArray res = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    if (!fonts.isEmpty())
        res += " /Font <<" + fonts + " >>";
    if (!d->imageResources.isEmpty())
        res += " /XObject <<" + d->imageResources + " >>";
    if (!d->alphaStates.empty()) {
        res += " /ExtGState <<";
        for (const auto &[a, name] : d->alphaStates) {
            res += " /" + name + " << /ca ";
            // ca sets fill alpha and CA stroke alpha, both from the same 0..255 value; 128 gives
            // 0.502.
            appendNumber(res, a / 255.0);
            res += " /CA ";
            appendNumber(res, a / 255.0);
            res += " >>";
        }
        res += " >>";
    }
    d->beginObject(resources);
    d->put(res + " >>\nendobj\n");
    d->beginObject(pagesObject);
    d->put("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(doc.pageCount())
           + " >>\nendobj\n");
    d->beginObject(catalog);
    d->put("<< /Type /Catalog /Pages " + QByteArray::number(pagesObject) + " 0 R >>\nendobj\n");
    d->beginObject(info);
    const QByteArray now
        = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    d->put("<< /Title " + utf16Hex(doc.title) + " /Creator " + utf16Hex(creator) + " /Producer "
           + utf16Hex(creator) + " /CreationDate (D:" + now + "Z) >>\nendobj\n");

    // startxref must give the byte offset of the xref keyword, so the current position is taken
    // before the table is written.
    const qint64 xref = d->pos;
    QByteArray table = "xref\n0 " + QByteArray::number(static_cast<int>(d->offsets.size()))
        + "\n0000000000 65535 f \n";
    // Each entry is a ten-digit offset, generation 00000 and n; offsets still at -1 are written as
    // 0.
    for (size_t i = 1; i < d->offsets.size(); ++i)
        table += QByteArray::number(qMax<qint64>(d->offsets[i], 0)).rightJustified(10, '0')
            + " 00000 n \n";
    d->put(table);
    d->put("trailer\n<< /Size " + QByteArray::number(static_cast<int>(d->offsets.size()))
           + " /Root " + QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info)
           + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return d->ok;
}

} // namespace kx
