/*
 * Stands in for the user in tests: the constructor installs this object as the Prompter and the
 * destructor installs null. Every call appends a prefixed line to shown, and answers are taken
 * from the answers and files queues. The accessors filter shown back by prefix.
 */
#include "tests/support/fakeprompter.h"

namespace kx::test {

FakePrompter::FakePrompter()
{
    Prompter::install(this);
}
FakePrompter::~FakePrompter()
{
    Prompter::install(nullptr);
}

void FakePrompter::error(const QString &text)
{
    shown << QStringLiteral("error: ") + text;
}
void FakePrompter::information(const QString &text)
{
    shown << QStringLiteral("information: ") + text;
}
bool FakePrompter::question(const QString &text)
{
    shown << QStringLiteral("question: ") + text;
    // With no queued answer the question is answered No.
    return answers.isEmpty() ? false : answers.dequeue();
}
QString
FakePrompter::openFile(const QString &title, const QString &filter, const QString &directory)
{
    shown << QStringLiteral("open: ") + title;
    lastFilter = filter;
    lastLocation = directory;
    // An empty queue gives an empty name, as a cancelled dialog would.
    return files.isEmpty() ? QString() : files.dequeue();
}
QString
FakePrompter::saveFile(const QString &title, const QString &filter, const QString &suggestedName)
{
    shown << QStringLiteral("save: ") + title;
    lastFilter = filter;
    // lastLocation holds the proposed file name here, but the starting folder for openFile.
    lastLocation = suggestedName;
    return files.isEmpty() ? QString() : files.dequeue();
}

// Keeps the entries that start with prefix and strips the prefix, so "error: disk full" becomes
// "disk full"; open and save entries have no accessor.
static QStringList withPrefix(const QStringList &all, const QString &prefix)
{
    QStringList out;
    for (const QString &s : all)
        if (s.startsWith(prefix))
            out << s.mid(prefix.size());
    return out;
}
QStringList FakePrompter::errors() const
{
    return withPrefix(shown, QStringLiteral("error: "));
}
QStringList FakePrompter::informations() const
{
    return withPrefix(shown, QStringLiteral("information: "));
}
QStringList FakePrompter::questions() const
{
    return withPrefix(shown, QStringLiteral("question: "));
}

} // namespace kx::test
