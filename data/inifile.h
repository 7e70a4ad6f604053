#pragma once

#include <QString>
#include <QStringList>
#include <QList>

namespace kx {

// A small ini reader and writer that keeps section names as they stand (QSettings would turn
// "Software\FabrionKx" into a path). Lines it does not touch, comments and other sections, are
// kept in place. Every write goes to disk at once; a failed write returns false.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    bool exists() const;

    QString readString(const QString &section,
                       const QString &key,
                       const QString &defaultValue = QString()) const;
    // Missing or non-numeric values read as defaultValue.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool eraseSection(const QString &section);

    QString lastError() const { return m_error; }

private:
    QStringList load() const;
    bool save(const QStringList &lines);
    QString m_path;
    QString m_error;
};

} // namespace kx
