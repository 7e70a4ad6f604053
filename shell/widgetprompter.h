#pragma once

#include "data/prompter.h"

class QWidget;

namespace kx {

// Message boxes and file dialogs of the running program (Qt Widgets). Texts with "\r\n" line
// breaks are shown with plain line breaks.
class WidgetPrompter : public Prompter
{
public:
    explicit WidgetPrompter(QWidget *parentWindow = nullptr)
        : m_parent(parentWindow)
    { }
    void setParentWindow(QWidget *w) { m_parent = w; }

    void error(const QString &text) override;
    void information(const QString &text) override;
    bool question(const QString &text) override;
    QString openFile(const QString &title,
                     const QString &filter,
                     const QString &directory = QString()) override;
    QString saveFile(const QString &title,
                     const QString &filter,
                     const QString &suggestedName = QString()) override;

    // "Kx Report Layout|*.fr3" -> "Kx Report Layout (*.fr3)"; Qt filters pass unchanged.
    static QString qtFilter(const QString &filter);

private:
    QWidget *parentWidget() const;
    QWidget *m_parent;
};

} // namespace kx
