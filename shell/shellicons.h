#pragma once

#include <QIcon>
#include <QString>

namespace kx {

// The main window's pictograms (navigation items, tool buttons, folders, status panels), drawn
// at run time so that no image files are needed: a rounded tile in the colour of its group with
// a short glyph. `name` picks colour and glyph; unknown names give a neutral tile.
QIcon shellIcon(const QString &name, int size = 32);

} // namespace kx
