/*
 * Keeps a fixed table of named colour styles, looks names up in it without regard to case, lists
 * them in table order, and builds the one grid style sheet from those entries. The sheet is a
 * function-local static, so it is built on the first call only and every caller gets a reference
 * to the same object.
 */
#include "shell/grid/gridstyles.h"

#include <QStringList>

namespace kx {

namespace {

// One table entry: background and text are packed RGB values that become QColor on lookup, and
// bold is copied as it is.
struct Named
{
    const char *name;
    QRgb background;
    QRgb text;
    bool bold;
};

// Colours of the style repository; names and roles are fixed, shades are ours.
constexpr Named kStyles[] = {
    {"stBlueDark", 0x1f3a6e, 0xffffff, true},
    {"stGold", 0xffd54f, 0x000000, false},
    {"stBlueLight", 0xe3eef9, 0x000000, false},
    {"stBlueBright", 0x4da3ff, 0xffffff, false},
    {"stYellowLight", 0xffffe1, 0x000000, false},
    {"stGreyLight", 0xe4e4e4, 0x000000, false},
    {"stBlueSky", 0x9fd3ef, 0x000000, false},
    {"stTealWhite", 0x008080, 0xffffff, false},
    {"stMoneyGreenBlack", 0xc0dcc0, 0x000000, false},
    {"stRedText", 0xffffff, 0xff0000, false},
    {"stBlackOnRed", 0xff0000, 0x000000, false},
    {"stBlackOnYellow", 0xffff00, 0x000000, false},
    {"stBlackOnNavy", 0x000080, 0x000000, false},
    {"stOrangeOnBlack", 0x000000, 0xff8000, false},
};

} // namespace

GridColorStyle gridColorStyle(const QString &name)
{
    // Searches in table order and the first case-insensitive match wins; the name returned is the
    // table's spelling, so "STGOLD" comes back as stGold.
    for (const Named &s : kStyles)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return {QString::fromLatin1(s.name), QColor(s.background), QColor(s.text), s.bold};
    // An unknown name keeps the caller's spelling and gets invalid colours, which callers can
    // detect with QColor::isValid.
    return {name, QColor(), QColor(), false};
}

QStringList gridColorStyleNames()
{
    QStringList names;
    for (const Named &s : kStyles)
        names << QString::fromLatin1(s.name);
    return names;
}

const GridStyleSheet &gridStyle()
{
    // The lambda runs once when the static is first initialised; later calls return the same
    // sheet.
    static const GridStyleSheet sheet = [] {
        GridStyleSheet s;
        s.name = QStringLiteral("GridStyle");
        // Most parts take the background of a named table entry, so a change to that entry also
        // changes the sheet, and a name missing from the table would give an invalid colour.
        s.background = gridColorStyle(QStringLiteral("stBlueSky")).background;
        s.content = gridColorStyle(QStringLiteral("stBlueLight")).background;
        s.contentText = Qt::black;
        s.inactive = QColor(0xc6dcf2); // a deeper light blue: the focused row of an unfocused view
        s.selection = gridColorStyle(QStringLiteral("stGold")).background;
        s.selectionText = Qt::black;
        s.header = gridColorStyle(QStringLiteral("stBlueDark")).background;
        s.headerText = Qt::white;
        s.headerBold = true;
        s.footer = gridColorStyle(QStringLiteral("stYellowLight")).background;
        s.footerText = Qt::black;
        s.group = gridColorStyle(QStringLiteral("stGreyLight")).background;
        s.groupText = Qt::black;
        s.groupByBox = gridColorStyle(QStringLiteral("stGold")).background;
        s.gridLines = QColor(0xb5c9de);
        return s;
    }();
    return sheet;
}

} // namespace kx
