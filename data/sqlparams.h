#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// A statement text with named parameters (":NAME" or "?NAME") turned into one with positional
// markers. Quoted strings, quoted identifiers and comments are left alone; "names" lists the
// parameter of each marker in order (a name may repeat). A bare "?" becomes an unnamed marker
// with an empty name.
struct ParsedSql
{
    QString sql;
    QStringList names;
};

ParsedSql parseNamedParams(const QString &sql);

} // namespace kx
