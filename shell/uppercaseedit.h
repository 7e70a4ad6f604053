#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace kx {

// Text boxes of the log-in and password windows: letters are forced to upper case as they are
// typed (or set), with a maximum length.
QLineEdit *makeUpperCaseEdit(QWidget *parent, const QString &objectName, int maxLength);
// An upper-case password box of at most 20 characters, each shown as "*".
QLineEdit *makePasswordEdit(QWidget *parent, const QString &objectName);
// The box selects its whole text when it takes the focus other than by a mouse click.
void selectTextOnFocus(QLineEdit *ed);
// Enter in `from` moves the focus to `to`.
void moveToNextOnEnter(QLineEdit *from, QWidget *to);

} // namespace kx
