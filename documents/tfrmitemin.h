#pragma once

#include "documents/editorframe.h"

class QGroupBox;
class QLabel;

namespace kx {

class DbEdit;
class DbLabel;

// The item receiving editor: a record editor of the frame over one ITEMIN row (a receipt),
// with pickers for the item and the supplier and the receipt's issue history shown read only.
class Tfrmitemin : public EditorFrame
{
    Q_OBJECT
public:
    Tfrmitemin(QWidget *owner, const EditorParams &params);

    static QString receiveQtyMessage()
    {
        return QStringLiteral("Total Issued quantity more than receive quantity is not allowed!");
    }
    static constexpr int kViewTag = 400;
    // The statements the editor works with, as ownStatements() gives them: for programs that
    // post receipts without the window.
    static EditorStatements receiptStatements();

    // A receipt is stored only with an item code, a receive date and a quantity above 0:
    // otherwise this text lists what is missing, one line each (and the first such field takes
    // the focus); empty when the receipt may be stored.
    QString receiptRefusal();
    static QString refusalHeading() { return QStringLiteral("The receipt cannot be saved:"); }

    // Check of "Receive Qty" when it is left after a change: below the issued total it is
    // refused with receiveQtyMessage() and the quantity becomes 0. A receipt whose ISSUEQTY
    // is still empty (a new one) takes any quantity.
    QString edRecQtyPropertiesValidate(QVariant &value) const;

    QLabel *lblTitle = nullptr;
    DbEdit *edRecDate = nullptr;
    DbEdit *edItemCode = nullptr;
    DbEdit *edDescription = nullptr;
    DbEdit *edUnitPrice = nullptr;
    DbEdit *edUOM = nullptr;
    DbEdit *edRecFrom = nullptr;
    DbEdit *edRecQty = nullptr;
    QGroupBox *gbIssueHistory = nullptr;
    DbLabel *lblIssueQty = nullptr;
    DbLabel *lblLastIssuedQty = nullptr;
    DbLabel *lblLastIssuedDate = nullptr;
    DbLabel *lblLastIssuedTo = nullptr;

protected:
    QString ownCaption() const override { return QStringLiteral("Item Receiving"); }
    EditorFamily family() const override { return EditorFamily::Record; }
    bool servesViewTag(int tag) const override { return tag == kViewTag; }
    EditorStatements ownStatements() const override;
    QString headerRefusal() override { return receiptRefusal(); }

private:
    void buildFields();
};

} // namespace kx
