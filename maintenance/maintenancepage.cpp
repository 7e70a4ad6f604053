/*
 * Builds the maintenance page widget and implements MaintenanceView for the MaintenanceCommands
 * object it owns. The constructor lays out a styled tool bar with two script buttons, a separator
 * and the backup and restore buttons, above a fixed-font, non-wrapping text area, and connects
 * each button's clicked signal to a handler that calls the matching command. The view methods act
 * on that text area, on the two service buttons and on the application's override cursor.
 */
#include "maintenance/maintenancepage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

MaintenancePage::MaintenancePage(Tdm &dm, QWidget *parent)
    : QWidget(parent)
    , m_commands(*this, dm)
{
    setObjectName(QStringLiteral("MaintenancePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tbMaintenance"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral(
        "#tbMaintenance { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f7fbff,"
        "  stop:1 #dbe8f6); border-bottom: 1px solid #a9c3e2; }"
        "#tbMaintenance QToolButton { padding: 2px 8px; color: #12325c; }"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 4, 6, 4);
    // Every tool button is made the same way: caption under a 30-pixel standard icon, raised only
    // on hover, with one hint serving as both tool tip and status tip.
    const auto tool = [bar, bl](const QString &caption, const QString &name,
                                QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(bar->style()->standardIcon(icon));
        b->setIconSize(QSize(30, 30));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        bl->addWidget(b);
        return b;
    };
    tbOpenScript = tool(QStringLiteral("Open SQL Script"), QStringLiteral("tbOpenScript"),
                        QStyle::SP_DialogOpenButton, QStringLiteral("Open SQL file"));
    tbRunScript = tool(QStringLiteral("Run Script"), QStringLiteral("tbRunScript"),
                       QStyle::SP_MediaPlay, QStringLiteral("Run SQL Scripts"));
    auto *separator = new QFrame(bar);
    separator->setObjectName(QStringLiteral("tbSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    bl->addWidget(separator);
    tbBackup = tool(QStringLiteral("Backup DB"), QStringLiteral("tbBackup"),
                    QStyle::SP_DialogSaveButton, QStringLiteral("Backup Firebird Database"));
    tbRestore = tool(QStringLiteral("Restore DB"), QStringLiteral("tbRestore"),
                     QStyle::SP_BrowserReload, QStringLiteral("Restore Firebird Database"));
    bl->addStretch(1);
    layout->addWidget(bar);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The system fixed-width font with no wrapping keeps SQL and the service log aligned in
    // columns.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(Memo1, 1);

    connect(tbOpenScript, &QToolButton::clicked, this, &MaintenancePage::tbOpenScriptClick);
    connect(tbRunScript, &QToolButton::clicked, this, &MaintenancePage::tbRunScriptClick);
    connect(tbBackup, &QToolButton::clicked, this, &MaintenancePage::tbBackupClick);
    connect(tbRestore, &QToolButton::clicked, this, &MaintenancePage::tbRestoreClick);
}

MaintenancePage::~MaintenancePage()
{
    // If the page is destroyed while it holds the wait cursor, this pops the override it pushed;
    // otherwise nothing happens.
    setWaitCursor(false);
}

QString MaintenancePage::text() const
{
    return Memo1->toPlainText();
}

void MaintenancePage::setText(const QString &text)
{
    Memo1->setPlainText(text);
}

void MaintenancePage::clearText()
{
    Memo1->clear();
}

void MaintenancePage::appendLine(const QString &line)
{
    Memo1->appendPlainText(line);
    // Scrolling to the maximum after each append keeps the newest line in view while a long log
    // grows.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    // The service runs on this thread: paint the new line now, before the next one is read.
    // Only this widget is painted; no other events are handled meanwhile, so nothing else of the
    // program runs while the connection is closed for a restore.
    Memo1->repaint();
}

void MaintenancePage::setServiceButtonsEnabled(bool enabled)
{
    tbBackup->setEnabled(enabled);
    tbRestore->setEnabled(enabled);
    // repaint rather than update: the command that follows blocks this thread, and the changed
    // button state must be visible before it starts.
    repaint();
}

void MaintenancePage::setWaitCursor(bool wait)
{
    // m_waitCursor keeps pushes and pops paired: QApplication stacks override cursors, so a second
    // true without this check would need two restores to get rid of the hourglass.
    if (wait == m_waitCursor)
        return;
    m_waitCursor = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace kx
