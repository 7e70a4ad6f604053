/*
 * Converts a GridLayout to and from an ini-style UTF-8 text, and reads or writes that text as a
 * file. toText writes the sections in a fixed order with escaped values. fromText first collects
 * every key=value line into a hash keyed by section, then checks the format version and builds a
 * new layout from those hashes, so key order inside a section and unknown keys do not matter.
 * write and read wrap the two with file access and report failures through the optional error
 * string.
 */
#include "shell/grid/gridlayoutfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace kx {

namespace {

// Each backslash is doubled and each CR or LF becomes a backslash plus r or n, so a value never
// spans lines and unescape can tell a written backslash-n (stored as three characters) from a line
// break (stored as two).
QString escape(const QString &v)
{
    QString out;
    for (QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescape(const QString &v)
{
    QString out;
    for (int i = 0; i < v.size(); ++i) {
        // A backslash followed by n or r gives a line break; followed by any other character, it
        // gives that character, so a doubled backslash yields one. A lone trailing backslash has
        // nothing after it and is kept.
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[++i];
            out += n == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                : n == QLatin1Char('r')  ? QChar(QLatin1Char('\r'))
                                         : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Maps 1 to Ascending, 2 to Descending and anything else to None; sortValue reverses this and
// turns any unknown name into 0.
const char *sortName(int order)
{
    return order == 1 ? "Ascending" : order == 2 ? "Descending" : "None";
}

int sortValue(const QString &name)
{
    if (name == QLatin1String("Ascending"))
        return 1;
    if (name == QLatin1String("Descending"))
        return 2;
    return 0;
}

using Sections = QHash<QString, QHash<QString, QString>>;

} // namespace

QByteArray GridLayoutFile::toText(const GridLayout &layout)
{
    QString t;
    // Every key goes through here, so every written value is escaped and ends with exactly one
    // line feed.
    auto line = [&t](const QString &key, const QString &value) {
        t += key + QLatin1Char('=') + escape(value) + QLatin1Char('\n');
    };
    t += QStringLiteral("[View]\n");
    line(QStringLiteral("FormatVersion"), QString::number(GridLayout::kFormatVersion));
    line(QStringLiteral("Name"), layout.view);
    line(QStringLiteral("ColumnCount"), QString::number(layout.columns.size()));
    // Column sections are numbered from 0 in list order, and fromText reads exactly ColumnCount of
    // them by these numbers.
    for (int i = 0; i < layout.columns.size(); ++i) {
        const GridColumnLayout &c = layout.columns[i];
        t += QStringLiteral("\n[Column%1]\n").arg(i);
        line(QStringLiteral("Name"), c.name);
        line(QStringLiteral("Visible"), c.visible ? QStringLiteral("1") : QStringLiteral("0"));
        line(QStringLiteral("Position"), QString::number(c.position));
        line(QStringLiteral("Width"), QString::number(c.width));
        line(QStringLiteral("SortOrder"), QString::fromLatin1(sortName(c.sortOrder)));
        line(QStringLiteral("SortIndex"), QString::number(c.sortIndex));
        line(QStringLiteral("GroupIndex"), QString::number(c.groupIndex));
    }
    t += QStringLiteral("\n[Filter]\n");
    line(QStringLiteral("Count"), QString::number(layout.filter.size()));
    // Filter entries are stored as numbered pairs in one section (Column0/Text0, Column1/Text1,
    // and so on), with Count telling fromText how many to read back.
    for (int i = 0; i < layout.filter.size(); ++i) {
        line(QStringLiteral("Column%1").arg(i), layout.filter[i].first);
        line(QStringLiteral("Text%1").arg(i), layout.filter[i].second);
    }
    t += QStringLiteral("\n[Summary]\n");
    line(QStringLiteral("Count"), QString::number(layout.summaries.size()));
    for (int i = 0; i < layout.summaries.size(); ++i) {
        const GridSummaryDecl &s = layout.summaries[i];
        line(QStringLiteral("Kind%1").arg(i),
             s.kind == SummaryKind::Sum ? QStringLiteral("Sum") : QStringLiteral("Count"));
        line(QStringLiteral("Field%1").arg(i), s.field);
        line(QStringLiteral("Format%1").arg(i), s.format);
    }
    return t.toUtf8();
}

bool GridLayoutFile::fromText(const QByteArray &text, GridLayout *layout, QString *error)
{
    Sections sections;
    QString current;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // Lines are split on LF only and a trailing CR is dropped, so CRLF files parse the same.
    for (QString l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        // A bracketed line names the section for the lines that follow; lines before any header
        // land in the section with an empty name, which is never read.
        if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'))) {
            current = l.mid(1, l.size() - 2);
            continue;
        }
        // Only the first = splits key from value, so a value may itself contain =. A line with no
        // = or starting with = is skipped, and a repeated key keeps its last value.
        const int eq = int(l.indexOf(QLatin1Char('=')));
        if (eq > 0)
            sections[current][l.left(eq).trimmed()] = unescape(l.mid(eq + 1));
    }
    const auto &view = sections.value(QStringLiteral("View"));
    bool ok = false;
    const int version = view.value(QStringLiteral("FormatVersion")).toInt(&ok);
    // A missing or non-numeric FormatVersion fails toInt, so a text without a View section is
    // rejected just like one from a newer format.
    if (!ok || version < 1 || version > GridLayout::kFormatVersion) {
        if (error)
            *error = QStringLiteral("Unsupported grid layout format");
        return false;
    }
    // The layout is built in a local copy and assigned to *layout only at the end, so a rejected
    // text leaves the caller's layout untouched.
    GridLayout out;
    out.formatVersion = version;
    out.view = view.value(QStringLiteral("Name"));
    const int columns = view.value(QStringLiteral("ColumnCount")).toInt();
    for (int i = 0; i < columns; ++i) {
        // A missing Column section yields an empty hash, so that column gets an empty name and is
        // dropped below.
        const auto s = sections.value(QStringLiteral("Column%1").arg(i));
        GridColumnLayout c;
        c.name = s.value(QStringLiteral("Name"));
        // Any Visible value other than 0 counts as visible, and a missing one defaults to 1.
        c.visible = s.value(QStringLiteral("Visible"), QStringLiteral("1")) != QLatin1String("0");
        c.position = s.value(QStringLiteral("Position"), QStringLiteral("-1")).toInt();
        c.width = s.value(QStringLiteral("Width")).toInt();
        c.sortOrder = sortValue(s.value(QStringLiteral("SortOrder")));
        c.sortIndex = s.value(QStringLiteral("SortIndex"), QStringLiteral("-1")).toInt();
        c.groupIndex = s.value(QStringLiteral("GroupIndex"), QStringLiteral("-1")).toInt();
        // Nameless columns are skipped, so out.columns can hold fewer entries than ColumnCount.
        if (!c.name.isEmpty())
            out.columns << c;
    }
    const auto filter = sections.value(QStringLiteral("Filter"));
    for (int i = 0; i < filter.value(QStringLiteral("Count")).toInt(); ++i)
        out.filter << qMakePair(filter.value(QStringLiteral("Column%1").arg(i)),
                                filter.value(QStringLiteral("Text%1").arg(i)));
    const auto summary = sections.value(QStringLiteral("Summary"));
    for (int i = 0; i < summary.value(QStringLiteral("Count")).toInt(); ++i) {
        GridSummaryDecl s;
        // Any Kind other than the exact text Sum reads as Count.
        s.kind = summary.value(QStringLiteral("Kind%1").arg(i)) == QLatin1String("Sum")
            ? SummaryKind::Sum
            : SummaryKind::Count;
        s.field = summary.value(QStringLiteral("Field%1").arg(i));
        s.format = summary.value(QStringLiteral("Format%1").arg(i));
        out.summaries << s;
    }
    *layout = out;
    return true;
}

bool GridLayoutFile::write(const QString &path, const GridLayout &layout, QString *error)
{
    // A read-only file stays as it is, although the folder would let us replace it.
    const QFileInfo info(path);
    // QSaveFile writes to a temporary file and renames it over the target, which can succeed on a
    // read-only file in a writable folder; this check refuses that case first.
    if (info.exists() && !info.isWritable()) {
        if (error)
            *error = QStringLiteral("Permission denied");
        return false;
    }
    QSaveFile f(path);
    // The target is replaced only by commit(); on any earlier failure the existing file is left as
    // it was, and errorString gives the reason.
    if (!f.open(QIODevice::WriteOnly) || f.write(toText(layout)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool GridLayoutFile::read(const QString &path, GridLayout *layout, QString *error)
{
    if (error)
        error->clear();
    QFile f(path);
    // A missing file returns false with *error left empty, so a caller can tell "nothing saved"
    // from a broken file.
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return fromText(f.readAll(), layout, error);
}

} // namespace kx
