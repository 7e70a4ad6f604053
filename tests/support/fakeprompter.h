#pragma once

#include "data/prompter.h"

#include <QQueue>
#include <QString>
#include <QStringList>

namespace kx::test {

// A prompter for tests: answers come from queues (questions default to No, file dialogs to
// cancel), and everything shown is recorded as "error: text", "information: text",
// "question: text", "open: title", "save: title". Installs itself on construction and
// uninstalls on destruction.
class FakePrompter : public Prompter
{
public:
    FakePrompter();
    ~FakePrompter() override;

    void error(const QString &text) override;
    void information(const QString &text) override;
    bool question(const QString &text) override;
    QString openFile(const QString &title,
                     const QString &filter,
                     const QString &directory = QString()) override;
    QString saveFile(const QString &title,
                     const QString &filter,
                     const QString &suggestedName = QString()) override;

    QQueue<bool> answers; // for question()
    QQueue<QString> files; // for openFile() / saveFile()
    QStringList shown; // everything shown, in order
    // The filter and the folder or proposed file name of the last file dialog.
    QString lastFilter, lastLocation;

    QStringList errors() const;
    QStringList informations() const;
    QStringList questions() const;
    void clear() { shown.clear(); }
};

} // namespace kx::test
