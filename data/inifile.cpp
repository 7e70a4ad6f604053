/*
 * Reads and edits an ini file held as a list of lines, and rereads the whole file on every call
 * instead of caching it. load() splits the file into lines. isSectionLine and splitKey classify
 * each line. The readers walk the list and track whether they are inside the wanted section,
 * matching section and key names without regard to case. The writers change, insert or drop lines
 * in that list and pass it to save(), which writes every line again; m_error holds the message of
 * the last failed save.
 */
#include "data/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace kx {

IniFile::IniFile(const QString &path)
    : m_path(path)
{ }

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

QStringList IniFile::load() const
{
    QFile f(m_path);
    // A missing or unreadable file reads as no lines, so every reader then returns its default.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // Each line loses a trailing '\r', so "\r\n" endings also split cleanly. A final newline
    // leaves an empty last element, which is dropped so save writes the same text back: "a\nb\n"
    // becomes "a", "b".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IniFile::save(const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save leaves the old file intact.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_error = f.errorString();
        return false;
    }
    QByteArray data;
    for (const QString &l : lines)
        data += l.toUtf8() + '\n';
    f.write(data);
    if (!f.commit()) {
        m_error = f.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

static bool isSectionLine(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    // Blanks inside the brackets are trimmed, so " [ Main ] " names "Main"; "[]" counts as a
    // section with an empty name.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        if (name)
            *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

static bool splitKey(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    // Blank lines and lines starting with ';' or '#' are never keys, even when they contain '='.
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

QString
IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QString current;
    bool inSection = false;
    for (const QString &line : load()) {
        if (isSectionLine(line, &current)) {
            // A repeated header of the same section switches matching back on, and the first
            // matching key in the file wins.
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && splitKey(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as an empty string, which fails toInt and yields defaultValue.
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any non-zero number is true; text such as "yes" is not a number and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = load();
    QString current;
    int sectionLine = -1;
    int lastInSection = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i], &current)) {
            // Only the first section with this name is searched; the next header ends the search,
            // so a later duplicate section never gets the key.
            if (sectionLine >= 0)
                break; // past our section
            if (current.compare(section, Qt::CaseInsensitive) == 0) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        QString k;
        if (splitKey(lines[i], &k, nullptr)) {
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                // The whole line is replaced in the caller's spelling of the key, so the old
                // spacing and key case are lost.
                lines[i] = key + QLatin1Char('=') + value;
                return save(lines);
            }
        }
        // New keys go after the last non-blank line of the section, before the blank lines that
        // divide it from the next one: in "[A]", "x=1", "", "[B]" a new key lands at index 2.
        if (!lines[i].trimmed().isEmpty())
            lastInSection = i;
    }
    if (sectionLine < 0) {
        // A blank line divides the new section from earlier text unless the file is empty or
        // already ends blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']');
        lines << key + QLatin1Char('=') + value;
    } else {
        lines.insert(lastInSection + 1, key + QLatin1Char('=') + value);
    }
    return save(lines);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeInteger(section, key, value ? 1 : 0);
}

QStringList IniFile::sections() const
{
    QStringList out;
    QString name;
    for (const QString &line : load())
        if (isSectionLine(line, &name))
            out << name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    QString current;
    bool inSection = false;
    for (const QString &line : load()) {
        if (isSectionLine(line, &current)) {
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k;
        if (inSection && splitKey(line, &k, nullptr))
            out << k;
    }
    return out;
}

bool IniFile::eraseSection(const QString &section)
{
    QStringList lines = load();
    QStringList out;
    QString current;
    bool skipping = false;
    for (const QString &line : lines) {
        if (isSectionLine(line, &current))
            skipping = current.compare(section, Qt::CaseInsensitive) == 0;
        if (!skipping)
            out << line;
    }
    return save(out);
}

} // namespace kx
