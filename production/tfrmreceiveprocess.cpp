/*
 * Edits one shop-floor receipt row of WORKORDERDET, recording a quantity received into one process
 * step of a work order. buildFields binds the header widgets to the header dataset. fillStatements
 * reloads the shared Tdm dataset dtTemp with the flow rows of every work order that is "ON QUEUE"
 * or "IN PROCESS" and hands that list to the look-up box. Choosing a list row copies its values
 * into the header row. beforeHeaderPost refuses a save without a work order number, or without a
 * receiver when saving with Save. closeExtraDatasets closes the shared list again.
 */
#include "production/tfrmreceiveprocess.h"

#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "documents/dbcontrols.h"
#include "data/fbclient.h"
#include "production/floorclock.h"
#include "production/lookupbox.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kx {

namespace {

// dtTemp is shared through the Tdm singleton, so fillStatements, the close-up handler and
// closeExtraDatasets all work on whatever this editor last loaded into it.
Dataset *workOrderList()
{
    return Tdm::instance()->dtTemp;
}

// A numeric 0 is not blank, because its text "0" is not empty. Only null values and empty text are
// skipped when list values are copied.
bool isBlank(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty();
}

} // namespace

QString TfrmReceiveProcess::workOrderListSql()
{
    // BKEYID is the flow row's own key and becomes the look-up box's key column; KEYID is the work
    // order's key. The ordering lists each work order's processes in sequence order.
    return QStringLiteral(
        "SELECT a.KEYID,b.KEYID AS BKEYID,a.WORKORDERNO,a.JOBNO,b.PROCESSSQN,b.PROCESSID,   "
        "b.RATE,b.UOM,b.ESTDURATION,b.UPDATEINVENTORY,b.REMARK FROM WORKORDERHDR a JOIN "
        "WORKORDERPROCESSFLOW b ON (a.KEYID=b.FKEYID) WHERE a.KEYFOLDER<3 AND "
        "(a.WOSTATUS=:WOSTATUS or a.WOSTATUS=:WOSTATUS1) ORDER BY a.WORKORDERNO,b.PROCESSSQN");
}

TfrmReceiveProcess::TfrmReceiveProcess(QWidget *owner, const EditorParams &params)
    : EditorFrame(owner, params)
{
    setObjectName(QStringLiteral("frmReceiveProcess"));
    buildFields();
}

void TfrmReceiveProcess::buildFields()
{
    // Each DbLabel and DbEdit below is bound by field name to this header dataset, so it shows and
    // edits the current transaction row.
    Dataset *hdr = headerDataset();
    auto *outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(12, 10, 12, 8);
    lblTitle = addRaisedTitle(outer, QStringLiteral("Start Process"), 1.5);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);
    // The caption lambda adds a plain label to the grid and sets a tooltip only when a hint is
    // given.
    const auto caption = [&](const char *text, int row, int col, const QString &hint = {}) {
        auto *l = new QLabel(QString::fromLatin1(text), headerArea());
        if (!hint.isEmpty())
            l->setToolTip(hint);
        grid->addWidget(l, row, col);
    };
    // The label lambda makes read-only displays that are not registered as editable fields. Their
    // values arrive only through the look-up close-up.
    const auto label
        = [&](DbLabel *&target, const char *name, const char *field, const QString &hint) {
              target = new DbLabel(hdr, QString::fromLatin1(field), QString(), headerArea());
              target->setObjectName(QString::fromLatin1(name));
              target->setToolTip(hint);
              target->setStatusTip(hint);
          };
    // The edit lambda creates an editor bound to the field and registers it with the frame
    // together with its hint.
    const auto edit = [&](DbEdit *&target, const char *name, const char *field, FieldKind kind,
                          const QString &hint) {
        target = new DbEdit(hdr, QString::fromLatin1(field), kind, headerArea());
        target->setObjectName(QString::fromLatin1(name));
        registerField(target, hint);
    };

    // Each pair is a list column and its caption; the last argument names BKEYID as the key
    // column.
    edWorkOrderNo
        = new LookupBox({{QStringLiteral("WORKORDERNO"), QStringLiteral("Work Order No")},
                         {QStringLiteral("PROCESSSQN"), QStringLiteral("Sqn")},
                         {QStringLiteral("PROCESSID"), QStringLiteral("Process ID")},
                         {QStringLiteral("UOM"), QStringLiteral("UOM")},
                         {QStringLiteral("RATE"), QStringLiteral("Rate")},
                         {QStringLiteral("JOBNO"), QStringLiteral("Job No")},
                         {QStringLiteral("UPDATEINVENTORY"), QStringLiteral("Update Inventory?")},
                         {QStringLiteral("REMARK"), QStringLiteral("Remark")},
                         {QStringLiteral("KEYID"), QStringLiteral("Parent ID")},
                         {QStringLiteral("ESTDURATION"), QStringLiteral("Est Duration")}},
                        QStringLiteral("BKEYID"), headerArea());
    edWorkOrderNo->setObjectName(QStringLiteral("edWorkOrderNo"));
    // Closing the look-up on a row copies that row into the transaction; see
    // edWorkOrderNoPropertiesCloseUp.
    connect(edWorkOrderNo, &LookupBox::closeUp, this,
            &TfrmReceiveProcess::edWorkOrderNoPropertiesCloseUp);

    label(lblWONo, "lblWONo", "WORKORDERNO",
          QStringLiteral("Select the work order and its process to start"));
    label(lblSqn, "lblSqn", "PROCESSSQN", QStringLiteral("Process Sequence"));
    label(lblProcessID, "lblProcessID", "PROCESSID", QStringLiteral("Process ID"));
    label(lblUOM, "lblUOM", "UOM",
          QStringLiteral("Unit Of Measurement for process cost calculation"));
    label(lblJobNo, "lblJobNo", "JOBNO", QStringLiteral("Job Number"));
    label(lblUpdateInventory, "lblUpdateInventory", "UPDATEINVENTORY",
          QStringLiteral("Is the process required to update inventory?"));
    label(lblestduration, "lblestduration", "ESTDURATION",
          QStringLiteral("Estimated duration to complete the process per qty per UOM"));

    edit(edInDateTime, "edInDateTime", "INDATETIME", FieldKind::DateTime,
         QStringLiteral("Received on this date"));
    edit(edRate, "edRate", "RATE", FieldKind::Number,
         QStringLiteral("Rate of this process for current receiving"));
    edit(edInQty, "edInQty", "INQTY", FieldKind::Number,
         QStringLiteral("The receiving quantity of this process"));
    edInQty->setDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The check runs on the typed value. It may replace the value, and any message it returns is
    // the refusal.
    edInQty->validate = &TfrmReceiveProcess::edRecQtyPropertiesValidate;
    edit(edUserID, "edUserID", "USERID", FieldKind::Text, QStringLiteral("Receiver"));
    edRemark = new DbMemo(hdr, QStringLiteral("REMARK"), headerArea());
    edRemark->setObjectName(QStringLiteral("edRemark"));
    edRemark->setTabChangesFocus(true);
    edRemark->setFixedHeight(56);
    registerField(edRemark, QString());
    // edFKeyID is bound to FKEYID but hidden. The close-up handler fills FKEYID from the list's
    // KEYID.
    edFKeyID = new DbEdit(hdr, QStringLiteral("FKEYID"), FieldKind::Number, headerArea());
    edFKeyID->setObjectName(QStringLiteral("edFKeyID"));
    edFKeyID->hide();

    caption("Work Order No", 0, 0);
    grid->addWidget(edWorkOrderNo, 0, 1);
    grid->addWidget(lblWONo, 0, 3);
    caption("Process Sqn", 1, 0);
    grid->addWidget(lblSqn, 1, 1);
    grid->addWidget(lblProcessID, 1, 3);
    caption("UOM", 2, 0,
            QStringLiteral("Unit of measurement for process cost calculation. \nIt is either "
                           "Minutes, Hours or Days."));
    grid->addWidget(lblUOM, 2, 1);
    caption("Job No", 2, 2);
    grid->addWidget(lblJobNo, 2, 3);
    caption("Update Inventory?", 3, 0,
            QStringLiteral("This will determine if the process will update the inventory"));
    grid->addWidget(lblUpdateInventory, 3, 1);
    caption("Est. Duration", 3, 2,
            QStringLiteral("This is the estimation/sample time a process is completed per unit "
                           "quantity."));
    grid->addWidget(lblestduration, 3, 3);
    caption("Receive Date", 4, 0);
    grid->addWidget(edInDateTime, 4, 1);
    caption("Rate", 4, 2);
    grid->addWidget(edRate, 4, 3);
    caption("Floor Qty (Receive Qty)", 5, 0);
    grid->addWidget(edInQty, 5, 1);
    caption("User ID", 5, 2);
    grid->addWidget(edUserID, 5, 3);
    caption("Remark", 6, 0);
    grid->addWidget(edRemark, 6, 1, 1, 3);

    QWidget *order[] = {edWorkOrderNo, edInDateTime, edRate, edInQty, edUserID, edRemark};
    // Each widget is chained to the next one, so Tab runs from the look-up through the remark.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The box is a chooser, not a field of the row: once the row is stored, dropped or another
    // row is begun it shows nothing chosen again (the labels show the row's values).
    connect(hdr, &Dataset::stateChanged, this, [this](Dataset::State state) {
        if (state != Dataset::State::Edit)
            edWorkOrderNo->clearChoice();
    });
    resize(640, 380);
}

QString TfrmReceiveProcess::edRecQtyPropertiesValidate(QVariant &value)
{
    // A null value passes, so the field may be left empty. For example, 0.5 or 0 becomes 1 and
    // produces the message, while 1 or 2.5 passes. Text that does not convert reads as 0 and also
    // becomes 1.
    if (!value.isNull() && value.toDouble() < 1) {
        value = 1;
        return receiveQtyMessage();
    }
    return QString();
}

void TfrmReceiveProcess::fillStatements()
{
    Tdm &dm = *Tdm::instance();
    Dataset *hdr = headerDataset();
    // Posting the header writes to WORKORDERDET.
    hdr->setUpdateTable(QStringLiteral("WORKORDERDET"));

    // The look-up list of work orders on the floor and their processes.
    Dataset *list = workOrderList();
    // dtTemp is shared, so its earlier statements and parameters are cleared before this select is
    // set. Otherwise another editor's SQL or parameters could remain.
    list->close();
    list->clearStatements();
    list->clearParams();
    list->setSelectSql(workOrderListSql());
    list->setParam(QStringLiteral("WOSTATUS"), QStringLiteral("ON QUEUE"));
    list->setParam(QStringLiteral("WOSTATUS1"), QStringLiteral("IN PROCESS"));
    // A failed open is only reported. The look-up below still loads whatever rows the dataset
    // holds.
    try {
        list->open();
        list->fetchAll();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    edWorkOrderNo->load(*list);

    LoadDataSetStatements(dm, hdr, QStringLiteral("WODet"));
    // The WODet statements select the transaction by :KEYID, so the document key is bound here.
    hdr->setParam(QStringLiteral("KEYID"), DocumentKey());

    // An existing transaction is corrected only while its work order is on the floor.
    if (!IsNew()) {
        // An empty status, from no matching row or a failed query, disables Save just as any
        // status other than the two floor statuses does.
        const QString status = workOrderStatus(DocumentKey());
        toolAction(QStringLiteral("tbSave"))
            ->setEnabled(status == QLatin1String("ON QUEUE")
                         || status == QLatin1String("IN PROCESS"));
    }
}

QString TfrmReceiveProcess::workOrderStatus(qint64 transactionKey) const
{
    // miscQry is another shared dataset. It is closed and cleared after use, even on error, so the
    // next user starts from a reset query.
    Dataset *q = Tdm::instance()->miscQry;
    QString status;
    try {
        q->close();
        q->clearParams();
        q->setSelectSql(QStringLiteral("SELECT H.WOSTATUS FROM WORKORDERDET D JOIN WORKORDERHDR H "
                                       "ON H.KEYID=D.FKEYID WHERE D.KEYID=:KEYID"));
        q->setParam(QStringLiteral("KEYID"), transactionKey);
        q->open();
        // With no row, the status stays an empty string.
        if (!q->isEmpty())
            status = q->value(0).toString();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    q->close();
    q->clearParams();
    return status;
}

void TfrmReceiveProcess::newHeaderDefaults(Dataset &header, NewOrigin origin)
{
    // Every new row gets the floor time. Only a row opened as new also gets the logged-in user as
    // receiver.
    header.setValue(QStringLiteral("INDATETIME"), floorNow());
    if (origin == NewOrigin::SetUp)
        header.setValue(QStringLiteral("USERID"), session().currentUserId);
    else // a new transaction belongs to no work order yet: it can be saved
        toolAction(QStringLiteral("tbSave"))->setEnabled(true);
    // The look-up shows no choice for the new row; its values come from the labels once a row is
    // picked.
    edWorkOrderNo->clearChoice();
}

void TfrmReceiveProcess::edWorkOrderNoPropertiesCloseUp(int listRow)
{
    Dataset *hdr = headerDataset();
    Dataset *list = workOrderList();
    // The handler does nothing unless both datasets are open and listRow lies within 0 to
    // recordCount-1. For example, -1 or a row equal to the count is ignored.
    if (!hdr->isActive() || !list->isActive() || listRow < 0 || listRow >= list->recordCount())
        return;
    // Typed but uncommitted field values are stored first, so putting the row into edit and
    // setting values does not discard them.
    commitFields();
    struct Copy
    {
        const char *from;
        const char *to;
    };
    static const Copy copies[] = {
        {"WORKORDERNO", "WORKORDERNO"},
        {"PROCESSSQN", "PROCESSSQN"},
        {"PROCESSID", "PROCESSID"},
        {"UOM", "UOM"},
        {"RATE", "RATE"},
        {"JOBNO", "JOBNO"},
        {"UPDATEINVENTORY", "UPDATEINVENTORY"},
        {"REMARK", "REMARK"},
        {"KEYID", "FKEYID"}, // the work order
        {"ESTDURATION", "ESTDURATION"},
    };
    try {
        if (!hdr->isEditing())
            hdr->edit();
        // The list's KEYID is the work order's: the transaction's own key is never touched.
        for (const Copy &c : copies) {
            const QVariant v = list->valueAt(listRow, QString::fromLatin1(c.from));
            // Blank list values are not copied. An empty REMARK on the flow row therefore keeps a
            // remark already typed in the transaction.
            if (!isBlank(v))
                hdr->setValue(QString::fromLatin1(c.to), v);
        }
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

bool TfrmReceiveProcess::beforeHeaderPost(SaveOrigin origin)
{
    Dataset *hdr = headerDataset();
    const QVariant wo = hdr->value(QStringLiteral("WORKORDERNO"));
    // The value must read as an integer of at least 1. Text that does not parse gives 0 and is
    // refused, as is a null value.
    if (wo.isNull() || wo.toLongLong() < 1) {
        prompter().information(blankWorkOrderMessage());
        return false;
    }
    // Closing with Yes stores the row without asking for a receiver.
    if (origin == SaveOrigin::Save && hdr->value(QStringLiteral("USERID")).toString().isEmpty()) {
        prompter().information(blankUserMessage());
        return false;
    }
    return true;
}

void TfrmReceiveProcess::closeExtraDatasets()
{
    // The shared list is closed and the look-up is emptied, so no stale rows remain for the next
    // user of dtTemp.
    workOrderList()->close();
    edWorkOrderNo->clearList();
}

} // namespace kx
