#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace kx {

class Dataset;
class Tdm;
struct GridCellDraw;

// The shop floor as the transaction view shows it: which work orders allow work, the action
// cells of a transaction row, the process end types, and the commands of the context menu of
// its details. The commands work on the current rows of the data module's datasets (the view's
// rows in dtMainHdr, outputs in dtCoreDet, child runs in dtCoreDet2), so they need no window;
// the view module positions the rows and calls them.

// "ON QUEUE" and "IN PROCESS" work orders allow starting, ending and receiving.
bool isOnTheFloor(const QVariant &workOrderStatus);

// The end type that pauses a process (compared exactly, case included).
QString inProcessEndType();
// The process end types: the lines of the definition "ProcessEndType" (its FIELDMAPPING), read
// afresh; an empty list when there is none or the read failed (the failure has been shown).
QStringList LoadProcessEndTypes(Tdm &dm);

// Drawing of a transaction row: the "End Process" and "Mat Receiving" cells are light blue and
// bold; "<Click Here>" while the row's work order is on the floor, the locked picture 10
// pixels left of the cell's centre otherwise. Other cells draw normally.
void tvWOTransCustomDrawCell(GridCellDraw &cell);
QColor actionCellColour(); // red 217, green 234, blue 247
QIcon lockedIcon(); // a padlock, 20 by 20

// "Update data source failed.": a procedure of the shop floor answered RETVAL -1.
QString updateFailedMessage();

// Calls a shop-floor procedure through the data module's procedure query (committed at once).
// True when it answered anything but RETVAL -1; -1 shows updateFailedMessage(), a database
// error its own text.
bool callFloorProcedure(Tdm &dm, const QString &name, const QVariantList &args);

// The commands of the context menu of the transaction view's details.
class WOTranCommands
{
public:
    static QString openProcessMessage()
    {
        return QStringLiteral("Open process found, close it and try again!");
    }
    static QString finalizeOpenMessage()
    {
        return QStringLiteral("There is an Open process found. Close it and try again.");
    }

    // "Start Process" on the current output of outputs (a paused one): refused while its
    // OPENPROCESS is not "N"; otherwise a child run starting now (floorNow()) is stored under
    // it, and the output is marked open (OPENPROCESS "Y", CHILDACTIVEDT the start) and read
    // again. The transaction row gives the child its CKEYID (the work order). True when the
    // child was stored.
    static bool MenuItem4Click(Dataset &transactions, Dataset &outputs, Dataset &children);

    // "Close Process" on the current child run: UPDATECHILDCOST(child KEYID, the output's
    // FKEYID, its UOM, RATE, OUTQTY); on success the child, its output and the transaction row
    // are read again. Nothing keeps a closed run from being closed again: the database keeps
    // its first close.
    static bool MenuItem5Click(Tdm &dm, Dataset &transactions, Dataset &outputs, Dataset &children);

    // An entry of "Finalize Process" on the current output: refused while its OPENPROCESS is
    // not "N"; otherwise FINALIZEPROCESS with the eleven values (the entry's end type fourth,
    // the work order number fifth and eighth); on success the output and the transaction row
    // are read again.
    static bool
    FinalizeClick(Tdm &dm, Dataset &transactions, Dataset &outputs, const QString &endType);

    // The arguments as the procedures take them, from the current rows.
    static QVariantList childCostArguments(const Dataset &outputs, const Dataset &children);
    static QVariantList
    finalizeArguments(const Dataset &transactions, const Dataset &outputs, const QString &endType);
};

} // namespace kx
