#pragma once

#include "documents/editorframe.h"

class QLabel;

namespace kx {

class DbEdit;
class DbLabel;
class DbMemo;
class LookupBox;

// The start-process editor: a record editor of the frame over one shop-floor transaction
// (WORKORDERDET) in dtCoreHdr, with the statements of the data source definition "WODet" bound
// by the parameter KEYID. A quantity of a work order is received into one process of its flow:
// the work order and process are picked from a look-up list of the flow rows of every work
// order on the floor (dtTemp), which copies the flow row's values into the transaction; the
// quantity, time, rate and receiver are typed.
//
// A new transaction starts now (floorNow()) with the logged-in user as receiver; New inside the
// editor fills only the time. An existing transaction can be saved only while its work order
// is "ON QUEUE" or "IN PROCESS".
class TfrmReceiveProcess : public EditorFrame
{
    Q_OBJECT
public:
    TfrmReceiveProcess(QWidget *owner, const EditorParams &params);

    static constexpr int kViewTag = 640;
    // The look-up list: every flow row of the work orders of the default and archive folders
    // whose status is :WOSTATUS or :WOSTATUS1 ("ON QUEUE", "IN PROCESS").
    static QString workOrderListSql();
    static QString blankWorkOrderMessage()
    {
        return QStringLiteral("Blank Work Order is not allowed. Save process aborted.");
    }
    static QString blankUserMessage()
    {
        return QStringLiteral("Blank User ID is not allowed. Save process aborted.");
    }
    static QString receiveQtyMessage()
    {
        return QStringLiteral("More than zero receiving quantity is expected!");
    }

    // Check of the receive quantity when it is left after a change: below 1 it is refused with
    // receiveQtyMessage() and becomes 1.
    static QString edRecQtyPropertiesValidate(QVariant &value);
    // The look-up closed on the list row (of dtTemp): every value of it that is not empty goes
    // into the transaction (the work order's KEYID as FKEYID); the transaction keeps its own
    // KEYID.
    void edWorkOrderNoPropertiesCloseUp(int listRow);

    QLabel *lblTitle = nullptr;
    LookupBox *edWorkOrderNo = nullptr;
    DbLabel *lblWONo = nullptr;
    DbLabel *lblSqn = nullptr;
    DbLabel *lblProcessID = nullptr;
    DbLabel *lblUOM = nullptr;
    DbLabel *lblJobNo = nullptr;
    DbLabel *lblUpdateInventory = nullptr;
    DbLabel *lblestduration = nullptr;
    DbEdit *edInDateTime = nullptr;
    DbEdit *edRate = nullptr;
    DbEdit *edInQty = nullptr;
    DbEdit *edUserID = nullptr;
    DbMemo *edRemark = nullptr;
    DbEdit *edFKeyID = nullptr; // not shown

protected:
    QString ownCaption() const override { return QStringLiteral("Start Process"); }
    EditorFamily family() const override { return EditorFamily::Record; }
    bool servesViewTag(int tag) const override { return tag == kViewTag; }
    void fillStatements() override;
    void newHeaderDefaults(Dataset &header, NewOrigin origin) override;
    bool beforeHeaderPost(SaveOrigin origin) override;
    void closeExtraDatasets() override;

private:
    void buildFields();
    // The status of the work order of an existing transaction, read from the database.
    QString workOrderStatus(qint64 transactionKey) const;
};

} // namespace kx
