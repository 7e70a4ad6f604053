#pragma once

#include <QList>
#include <QString>

namespace kx {

// One statement of an SQL script, without its terminator. line is the 1-based line of the
// script on which the statement's text begins (for messages).
struct ScriptStatement
{
    QString text;
    int line = 0;
};

// Cuts an SQL script into statements the way the Firebird command-line tool reads one:
// statements end with the current terminator (";" at first); "SET TERM x y" (ended by the
// current terminator) makes x the terminator, so procedure and trigger bodies that contain ";"
// stay whole. Terminators inside quoted strings ('...' with '' for a quote), quoted identifiers
// ("...") and comments (-- to the end of the line, /* ... */) do not count; comments before a
// statement are dropped, comments inside one are kept. SET TERM commands are not returned.
// Text after the last terminator is returned as a statement when it is not blank.
QList<ScriptStatement> splitSqlScript(const QString &script);

} // namespace kx
