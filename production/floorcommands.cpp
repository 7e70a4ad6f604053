/*
 * Shop-floor logic for the transaction view that needs no window. It decides which work orders
 * allow work, paints the two action cells, reads the end types and wraps stored-procedure calls.
 * It also runs the detail context-menu commands. Every command works on the current rows of the
 * datasets it is given. It reads any key it needs before moving rows, and finds each row again by
 * KEYID before reading it again. callFloorProcedure turns a database error or RETVAL -1 into a
 * shown message and false, so callers only need to stop.
 */
#include "production/floorcommands.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "production/floorclock.h"
#include "shell/grid/gridcolumn.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kx {

namespace {

// Makes the row of rows whose KEYID is key the current one; false when there is none.
bool focusKey(Dataset &rows, const QVariant &key)
{
    // A null key never matches, so callers skip the re-read rather than landing on an unrelated
    // row.
    if (!rows.isActive() || key.isNull())
        return false;
    // The current row is tried first so that a row already in place is not moved, since moving it
    // may move the datasets that follow it.
    const int field = rows.fieldIndex(QStringLiteral("KEYID"));
    if (rows.currentRow() >= 0 && rows.valueAt(rows.currentRow(), field) == key)
        return true;
    // A linear scan: the first row with an equal KEYID wins, and the scan leaves the current row
    // alone when none matches.
    for (int r = 0; r < rows.recordCount(); ++r) {
        if (rows.valueAt(r, field) == key) {
            rows.setCurrentRow(r);
            return true;
        }
    }
    return false;
}

// Reads the row again; a failure is shown and the other rows are still read.
void reread(Dataset &rows)
{
    if (!rows.isActive() || rows.currentRow() < 0)
        return;
    // The error is shown and swallowed, so a failed re-read of one dataset does not stop the
    // others being read.
    try {
        rows.refreshRow();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

} // namespace

bool isOnTheFloor(const QVariant &workOrderStatus)
{
    // Exact comparison: "on queue" or a padded status counts as off the floor.
    const QString s = workOrderStatus.toString();
    return s == QLatin1String("ON QUEUE") || s == QLatin1String("IN PROCESS");
}

QString inProcessEndType()
{
    return QStringLiteral("In Process");
}

QStringList LoadProcessEndTypes(Tdm &dm)
{
    QStringList lines;
    ReadDefinitionColumn(dm, QStringLiteral("rptdsProcessEndType"), QStringLiteral("FIELDMAPPING"),
                         lines);
    lines.removeAll(QString()); // a blank line is no end type
    return lines;
}

QColor actionCellColour()
{
    return QColor(217, 234, 247);
}

QIcon lockedIcon()
{
    // Painted once, on the first call; later calls share the same icon.
    static const QIcon icon = [] {
        QPixmap pm(20, 20);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The shackle, then the body with its keyhole.
        p.setPen(QPen(QColor(0x5a, 0x64, 0x70), 2.2));
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        shackle.moveTo(6, 10);
        shackle.lineTo(6, 7);
        shackle.arcTo(QRectF(6, 2.5, 8, 8), 180, -180);
        shackle.lineTo(14, 10);
        p.drawPath(shackle);
        p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1));
        p.setBrush(QColor(0xe8, 0xb2, 0x2e));
        p.drawRoundedRect(QRectF(3.5, 9.5, 13, 9), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5a, 0x3a, 0x00));
        p.drawEllipse(QRectF(8.6, 12, 2.8, 2.8));
        p.drawRect(QRectF(9.4, 14, 1.2, 2.8));
        return QIcon(pm);
    }();
    return icon;
}

void tvWOTransCustomDrawCell(GridCellDraw &cell)
{
    // A cell with no column is left as the grid set it.
    if (!cell.column)
        return;
    const QString name = cell.column->name();
    if (name != QLatin1String("tvWOTransEndProcess")
        && name != QLatin1String("tvWOTransMatReceiving"))
        return;
    cell.background = actionCellColour();
    cell.bold = true;
    // The status comes from the row's WOSTATUS, so the same row can draw either way as its status
    // changes.
    if (isOnTheFloor(cell.value(QStringLiteral("WOSTATUS")))) {
        cell.text = QStringLiteral("<Click Here>");
        // The icon is cleared, or a padlock left from an earlier draw of the cell would remain.
        cell.icon = QIcon();
    } else {
        cell.text.clear();
        cell.icon = lockedIcon();
        cell.iconSize = QSize(20, 20);
        cell.iconLeftFromCentre = -10;
    }
}

QString updateFailedMessage()
{
    return QStringLiteral("Update data source failed.");
}

bool callFloorProcedure(Tdm &dm, const QString &name, const QVariantList &args)
{
    QVariantMap out;
    try {
        out = dm.callProcedure(name, args);
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
    // Only an explicit -1 fails: a result with no RETVAL converts to 0 and counts as success, as
    // does any other number.
    if (out.value(QStringLiteral("RETVAL")).toLongLong() == -1) {
        prompter().error(updateFailedMessage());
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------ commands

bool WOTranCommands::MenuItem4Click(Dataset &transactions, Dataset &outputs, Dataset &children)
{
    // Needs a current output, and the child dataset open, to append to.
    if (!outputs.isActive() || outputs.currentRow() < 0 || !children.isActive())
        return false;
    // Exact "N" only: a null or blank OPENPROCESS converts to an empty string and is refused like
    // "Y".
    if (outputs.value(QStringLiteral("OPENPROCESS")).toString() != QLatin1String("N")) {
        prompter().error(openProcessMessage());
        return false;
    }
    // Read once, so the child's CHILDINDATETIME and the output's CHILDACTIVEDT are the same
    // moment.
    const QDateTime start = floorNow();
    // Taken before the append so that the output can be found again by key afterwards.
    const QVariant outputKey = outputs.value(QStringLiteral("KEYID"));
    bool stored = false;
    try {
        // A child dataset already being edited gets no new run; stored stays false and the command
        // returns false.
        if (!children.isEditing()) {
            children.append();
            children.setValue(QStringLiteral("FKEYID"), outputKey);
            children.setValue(QStringLiteral("CKEYID"),
                              transactions.value(QStringLiteral("FKEYID")));
            children.setValue(QStringLiteral("CHILDINDATETIME"), start);
            children.setValue(QStringLiteral("CHILDPROCESSCOST"), 0);
            children.post();
            stored = true;
        }
    } catch (const std::exception &e) {
        // Nothing was stored: the refused run is dropped rather than left pending.
        if (children.state() == Dataset::State::Insert)
            children.cancel();
        prompter().error(errorText(e));
        return false;
    }
    // The output is marked open only for a run that was stored: an output open without an
    // open run could be neither closed, nor restarted, nor finalized.
    if (!stored || !focusKey(outputs, outputKey) || outputs.isEditing())
        return stored;
    try {
        outputs.edit();
        outputs.setValue(QStringLiteral("OPENPROCESS"), QStringLiteral("Y"));
        outputs.setValue(QStringLiteral("CHILDACTIVEDT"), start);
        outputs.post();
        // Read again after posting, so the grid shows the values the database holds.
        outputs.refreshRow();
    } catch (const std::exception &e) {
        if (outputs.isEditing())
            outputs.cancel();
        prompter().error(errorText(e));
    }
    return true;
}

QVariantList WOTranCommands::childCostArguments(const Dataset &outputs, const Dataset &children)
{
    // Five positional values in the order UPDATECHILDCOST takes them; the output must be the
    // current row of outputs for its values to belong to this child.
    return {children.value(QStringLiteral("KEYID")), outputs.value(QStringLiteral("FKEYID")),
            outputs.value(QStringLiteral("UOM")), outputs.value(QStringLiteral("RATE")),
            outputs.value(QStringLiteral("OUTQTY"))};
}

bool WOTranCommands::MenuItem5Click(Tdm &dm,
                                    Dataset &transactions,
                                    Dataset &outputs,
                                    Dataset &children)
{
    if (!children.isActive() || children.currentRow() < 0)
        return false;
    // All three keys are read before focusKey can move rows and change what the current rows are.
    const QVariant childKey = children.value(QStringLiteral("KEYID"));
    const QVariant outputKey = children.value(QStringLiteral("FKEYID"));
    const QVariant transactionKey = transactions.value(QStringLiteral("KEYID"));
    // When the child's output cannot be found, nothing is called, since the cost arguments come
    // from the output's row.
    if (!focusKey(outputs, outputKey))
        return false;
    // The re-reads run only after a successful call, in the order child, output, then transaction
    // row.
    if (!callFloorProcedure(dm, QStringLiteral("UPDATECHILDCOST"),
                            childCostArguments(outputs, children)))
        return false;
    // Moving rows may have moved the others (a detail follows its master): each is found by
    // its key before it is read again.
    if (focusKey(children, childKey))
        reread(children);
    if (focusKey(outputs, outputKey))
        reread(outputs);
    if (focusKey(transactions, transactionKey))
        reread(transactions);
    return true;
}

QVariantList WOTranCommands::finalizeArguments(const Dataset &transactions,
                                               const Dataset &outputs,
                                               const QString &endType)
{
    // Read once and placed fifth and eighth of the eleven values.
    const QVariant workOrderNo = transactions.value(QStringLiteral("WORKORDERNO"));
    return {outputs.value(QStringLiteral("KEYID")),
            outputs.value(QStringLiteral("FKEYID")),
            outputs.value(QStringLiteral("OUTQTY")),
            endType,
            workOrderNo,
            transactions.value(QStringLiteral("ITEMCODE")),
            transactions.value(QStringLiteral("BUYPRICE")),
            workOrderNo,
            transactions.value(QStringLiteral("UOM")),
            transactions.value(QStringLiteral("UPDATEINVENTORY")),
            transactions.value(QStringLiteral("LASTID"))};
}

bool WOTranCommands::FinalizeClick(Tdm &dm,
                                   Dataset &transactions,
                                   Dataset &outputs,
                                   const QString &endType)
{
    if (!outputs.isActive() || outputs.currentRow() < 0)
        return false;
    // The same exact "N" test as the start command, with its own message.
    if (outputs.value(QStringLiteral("OPENPROCESS")).toString() != QLatin1String("N")) {
        prompter().error(finalizeOpenMessage());
        return false;
    }
    const QVariant outputKey = outputs.value(QStringLiteral("KEYID"));
    const QVariant transactionKey = transactions.value(QStringLiteral("KEYID"));
    // On failure nothing is read again and the rows stay as they were.
    if (!callFloorProcedure(dm, QStringLiteral("FINALIZEPROCESS"),
                            finalizeArguments(transactions, outputs, endType)))
        return false;
    if (focusKey(outputs, outputKey))
        reread(outputs);
    if (focusKey(transactions, transactionKey))
        reread(transactions);
    return true;
}

} // namespace kx
