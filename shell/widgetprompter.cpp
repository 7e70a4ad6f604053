/*
 * Implements the Prompter calls with Qt message boxes and file dialogs. Each one is parented to
 * the window set on the prompter or, without one, to the application's active window. Message
 * boxes are titled with the application's display name. Texts pass through plain() first. Filters
 * pass through qtFilter(), which rewrites pipe-separated description and pattern pairs into Qt's
 * filter syntax.
 */
#include "shell/widgetprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kx {

static QString plain(const QString &text)
{
    QString t = text;
    // Only CRLF pairs become LF; a lone carriage return is left as it stands.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

QWidget *WidgetPrompter::parentWidget() const
{
    return m_parent ? m_parent : QApplication::activeWindow();
}

void WidgetPrompter::error(const QString &text)
{
    QMessageBox::critical(parentWidget(), QApplication::applicationDisplayName(), plain(text),
                          QMessageBox::Ok);
}

void WidgetPrompter::information(const QString &text)
{
    QMessageBox::information(parentWidget(), QApplication::applicationDisplayName(), plain(text),
                             QMessageBox::Ok);
}

bool WidgetPrompter::question(const QString &text)
{
    // No is the default button, so pressing Enter answers false.
    return QMessageBox::question(parentWidget(), QApplication::applicationDisplayName(),
                                 plain(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QString WidgetPrompter::qtFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are read two at a time, and a trailing description without a pattern is dropped.
    // Example: "Text|*.txt;*.log" gives "Text (*.txt *.log)"; several pairs are joined with ";;".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(
            parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QLatin1String(";;"));
}

QString
WidgetPrompter::openFile(const QString &title, const QString &filter, const QString &directory)
{
    return QFileDialog::getOpenFileName(parentWidget(), title, directory, qtFilter(filter));
}

QString
WidgetPrompter::saveFile(const QString &title, const QString &filter, const QString &suggestedName)
{
    return QFileDialog::getSaveFileName(parentWidget(), title, suggestedName, qtFilter(filter));
}

} // namespace kx
