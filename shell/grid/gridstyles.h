#pragma once

#include <QColor>
#include <QString>

namespace kx {

// A named colour style of the data module's style repository: background, text colour, weight.
struct GridColorStyle
{
    QString name;
    QColor background;
    QColor textColor;
    bool bold = false;
};

// The named styles stBlueDark, stGold, stBlueLight, stBlueBright, stYellowLight, stGreyLight,
// stBlueSky, stTealWhite, stMoneyGreenBlack, stRedText, stBlackOnRed, stBlackOnYellow,
// stBlackOnNavy and stOrangeOnBlack. An unknown name gives a style without colours.
GridColorStyle gridColorStyle(const QString &name);
QStringList gridColorStyleNames();

// The table-view style sheet every main-window grid uses (GridStyle): the colours of each part
// of a table view.
struct GridStyleSheet
{
    QString name;
    QColor background; // area below the last row
    QColor content; // data rows
    QColor contentText;
    QColor inactive; // the focused row while the view has no focus
    QColor selection; // the focused row
    QColor selectionText;
    QColor header;
    QColor headerText;
    bool headerBold = true;
    QColor footer; // footer, group footers, filter row and filter box
    QColor footerText;
    QColor group; // group rows
    QColor groupText;
    QColor groupByBox;
    QColor gridLines;
};

const GridStyleSheet &gridStyle(); // GridStyle

} // namespace kx
