/*
 * Draws the shell's pictograms in code instead of loading images. shellIcon wraps a TileIconEngine
 * around a name and a size. The engine answers Qt's size queries from that size alone and calls
 * drawTile only when a pixmap or a paint is first asked for, then keeps the result in its own
 * QIcon. drawTile looks the name up in the glyphs table for a colour and a short text and paints
 * them as a shaded rounded tile.
 */
#include "shell/shellicons.h"

#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kx {

namespace {

// The text drawn on the tile, read as UTF-8, and the base colour that the gradient and the outline
// are derived from.
struct Glyph
{
    const char *text;
    QRgb colour;
};

const QHash<QString, Glyph> &glyphs()
{
    // Built once, on the first call, as a function-local static. Some texts repeat ("PT" for
    // paytype and template) and are told apart only by colour.
    static const QHash<QString, Glyph> all = {
        {QStringLiteral("company"), {"Co", 0x2f6db5}},
        {QStringLiteral("customer"), {"Cu", 0x2f6db5}},
        {QStringLiteral("item"), {"It", 0x2f6db5}},
        {QStringLiteral("salesperson"), {"SP", 0x2f6db5}},
        {QStringLiteral("supplier"), {"Su", 0x2f6db5}},
        {QStringLiteral("paytype"), {"PT", 0x2f6db5}},
        {QStringLiteral("process"), {"Pr", 0x2f6db5}},
        {QStringLiteral("user"), {"U", 0x2f6db5}},
        {QStringLiteral("report"), {"R", 0x8a4fbf}},
        {QStringLiteral("maintenance"), {"M", 0x8a4fbf}},
        {QStringLiteral("password"), {"*", 0x8a4fbf}},
        {QStringLiteral("cashbill"), {"CB", 0x2e9d6a}},
        {QStringLiteral("invoice"), {"In", 0x2e9d6a}},
        {QStringLiteral("payment"), {"Pa", 0x2e9d6a}},
        {QStringLiteral("inventory"), {"St", 0x2e9d6a}},
        {QStringLiteral("template"), {"PT", 0xd9822b}},
        {QStringLiteral("workorder"), {"WO", 0xd9822b}},
        {QStringLiteral("wotrans"), {"Tr", 0xd9822b}},
        {QStringLiteral("new"), {"+", 0x2e9d6a}},
        {QStringLiteral("sendto"), {"\u2192", 0x2f6db5}},
        {QStringLiteral("refresh"), {"\u21bb", 0x2f6db5}},
        {QStringLiteral("columns"), {"\u2261", 0x2f6db5}},
        {QStringLiteral("print"), {"P", 0x555f6e}},
        {QStringLiteral("design"), {"D", 0x8a4fbf}},
        {QStringLiteral("folder1"), {"1", 0xe0a526}},
        {QStringLiteral("folder2"), {"2", 0x7b8794}},
        {QStringLiteral("folder3"), {"\u00d7", 0xc0392b}},
        {QStringLiteral("home"), {"H", 0x2f6db5}},
    };
    return all;
}

QPixmap drawTile(const QString &name, int size)
{
    // An unknown name gets the default Glyph, which has no text and the fallback colour.
    const Glyph g = glyphs().value(name, Glyph {"", 0x7b8794});
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = QColor::fromRgb(g.colour);
    QLinearGradient grad(0, 0, 0, size);
    grad.setColorAt(0, base.lighter(135));
    grad.setColorAt(1, base.darker(110));
    QPainterPath tile;
    // The one-pixel inset on each side keeps the one-pixel outline inside the pixmap. At size 32
    // the tile is 30 by 30 with a corner radius of 7.04.
    const QRectF r(1, 1, size - 2, size - 2);
    tile.addRoundedRect(r, size * 0.22, size * 0.22);
    p.fillPath(tile, grad);
    p.setPen(QPen(base.darker(140), 1));
    p.drawPath(tile);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    const QString text = QString::fromUtf8(g.text);
    // Two or more characters get a smaller font: at size 32, "Co" is drawn at int(13.44) = 13
    // pixels and "U" at int(17.92) = 17.
    f.setPixelSize(int(size * (text.size() > 1 ? 0.42 : 0.56)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    p.end();
    return pm;
}

// The tile is drawn when the icon is first painted: most of the main window's icons sit on
// pages and buttons that are not shown yet when it starts.
class TileIconEngine : public QIconEngine
{
public:
    TileIconEngine(const QString &name, int size)
        : m_name(name)
        , m_size(size)
    { }
    QIconEngine *clone() const override { return new TileIconEngine(*this); }
    QString key() const override { return QStringLiteral("kxtile"); }
    // The reported size is never larger than the built size and shrinks to fit a smaller request.
    // An engine of size 32 asked for 16x16 reports 16x16; asked for 48x48, it reports 32x32.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QSize s(m_size, m_size);
        if (s.width() > size.width() || s.height() > size.height())
            s.scale(size, Qt::KeepAspectRatio);
        return s;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(m_size, m_size)};
    }
    // Reports non-null even before anything is drawn, so the icon is not treated as empty while
    // its tile is still undrawn.
    bool isNull() override { return false; }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    // Draws the tile the first time a pixmap or paint call needs it, and later calls reuse m_icon.
    // clone copies m_icon along with the name and the size.
    const QIcon &icon()
    {
        if (m_icon.isNull())
            m_icon = QIcon(drawTile(m_name, m_size));
        return m_icon;
    }

    QString m_name;
    int m_size;
    QIcon m_icon; // the drawn tile, as an icon of one pixmap (disabled and other modes derived)
};

} // namespace

// Each call makes its own engine, which the QIcon takes over. Icons made by separate calls for the
// same name each draw their own tile.
QIcon shellIcon(const QString &name, int size)
{
    return QIcon(new TileIconEngine(name, size));
}

} // namespace kx
