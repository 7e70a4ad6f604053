#pragma once

#include <QString>

namespace kx {

// Every message box and file dialog of the program goes through the one installed Prompter,
// so tests answer them and read what was shown. The widget implementation lives in the shell;
// tests install a fake with queued answers.
class Prompter
{
public:
    virtual ~Prompter();

    // Error icon, OK button.
    virtual void error(const QString &text) = 0;
    // Information icon, OK button.
    virtual void information(const QString &text) = 0;
    // Confirmation with Yes and No; true for Yes.
    virtual bool question(const QString &text) = 0;
    // File dialogs: filter as "Description|*.ext" or Qt's "Description (*.ext)"; an empty
    // result means the user cancelled.
    virtual QString
    openFile(const QString &title, const QString &filter, const QString &directory = QString())
        = 0;
    virtual QString
    saveFile(const QString &title, const QString &filter, const QString &suggestedName = QString())
        = 0;

    // The installed prompter. Until one is installed, a silent one that answers No and
    // cancels file dialogs (so nothing blocks a program that runs without a window).
    static Prompter &instance();
    // Installs p (not owned); nullptr goes back to the silent one.
    static void install(Prompter *p);
};

inline Prompter &prompter()
{
    return Prompter::instance();
}

} // namespace kx
