/*
 * Splits an SQL script into statements by walking it one character at a time. Comments and quoted
 * text are copied whole, so terminators inside them are ignored, and every other position is
 * checked against the current terminator. Text gathers in current until a terminator ends it.
 * finish then either switches the terminator for a SET TERM command or stores the trimmed
 * statement with the line where its first non-blank text began.
 */
#include "data/sqlscript.h"

#include <QRegularExpression>

namespace kx {

namespace {

// "SET TERM x" as a whole statement (its own terminator already cut off); returns x or empty.
QString newTerminator(const QString &statement)
{
    // Matches only a statement that is nothing but SET TERM and one token: "SET TERM ^ ;" cut at
    // ";" leaves "SET TERM ^", which yields "^".
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QList<ScriptStatement> splitSqlScript(const QString &script)
{
    QList<ScriptStatement> out;
    QString terminator = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 0; // 0 while the statement has no text yet
    const int n = int(script.size());
    const QStringView view(script);

    // Runs at each terminator and once at the end. Blank text, as between two terminators in a
    // row, adds nothing.
    auto finish = [&] {
        const QString text = current.trimmed();
        const QString term = newTerminator(text);
        if (!term.isEmpty())
            terminator = term;
        else if (!text.isEmpty())
            out.append({text, startLine});
        current.clear();
        startLine = 0;
    };
    auto take = [&](int from, int to) { // copies script[from, to) into the statement
        const QStringView piece = view.mid(from, to - from);
        if (startLine == 0 && !piece.trimmed().isEmpty())
            startLine = line;
        current += piece;
        line += int(piece.count(QLatin1Char('\n')));
    };

    int i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            // A line comment stops before its newline, so that newline is taken as an ordinary
            // character and counted even when the comment is dropped.
            int end = int(script.indexOf(QLatin1Char('\n'), i));
            end = end < 0 ? n : end;
            if (startLine != 0) // a comment before the statement is not part of it
                take(i, end);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            int end = int(script.indexOf(QStringLiteral("*/"), i + 2));
            // An unclosed block comment runs to the end of the script; a dropped one still has its
            // newlines counted here.
            end = end < 0 ? n : end + 2;
            if (startLine == 0)
                line += int(view.mid(i, end - i).count(QLatin1Char('\n')));
            else
                take(i, end);
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    // A doubled quote does not end the string, so in 'it''s' the pair is stepped
                    // over. An unclosed quote runs to the end of the script.
                    if (j + 1 < n && script.at(j + 1) == c) { // doubled quote inside
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            take(i, j);
            i = j;
            continue;
        }
        if (view.mid(i, terminator.size()) == terminator) {
            i += int(terminator.size());
            finish();
            continue;
        }
        take(i, i + 1);
        ++i;
    }
    finish();
    return out;
}

} // namespace kx
