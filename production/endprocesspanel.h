#pragma once

#include "shell/grid/popuppanel.h"

#include <QFrame>
#include <QVariantList>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kx {

class Dataset;
class NumberEdit;

// The End Process panel (pnlEndProcess) of the popup-panel form: it drops down from the
// "End Process" cell of a shop-floor transaction (the rows it opens on are the transaction
// view's) and ends the process with a quantity, a time and an end type through UPDATEENDPROCESS;
// the database stores the output and computes its time and cost. On success the three detail
// datasets of the view (outputs, material received, child runs) are read again, and the
// transaction row with them.
class EndProcessPanel : public QFrame, public PopupPanel
{
    Q_OBJECT
public:
    explicit EndProcessPanel(QWidget *parent = nullptr);

    static QString helpText();
    static QString zeroQtyMessage() { return QStringLiteral("Zero End quantity is not allowed!"); }
    static QString invalidQtyMessage() { return QStringLiteral("Invalid end quantity!"); }
    static QString blankTypeMessage()
    {
        return QStringLiteral("Blank End Process Type is not allowed.");
    }

    // PopupPanel: the cell of a transaction whose work order is on the floor opens the panel;
    // closing with OK ends the process (the panel closes whatever the outcome).
    QWidget *widget() override { return this; }
    void load(Dataset &transactions) override;
    bool store(Dataset &transactions) override;
    bool canOpen(const Dataset &transactions, int row) const override;

    // The panel opens on the current transaction row: its sequence, process and start above,
    // now as the end, quantity 0, the transaction's receiver (else the logged-in user), the end
    // types read afresh with the first one chosen.
    void tvWOTransEndProcessPropertiesPopup(Dataset &transactions);
    // The panel closes: only with OK and a quantity above 0; a blank end type is refused;
    // then UPDATEENDPROCESS and, on success, the re-reads. True when the process was ended.
    bool tvWOTransEndProcessPropertiesCloseQuery(PopupResult result, Dataset &transactions);
    // The check of an end (or received) quantity: not a number, or 0 and less, is refused
    // and becomes 0.
    static QString ceEndQtyPropertiesValidate(const QString &text, bool isNumber, double &value);
    // The fifteen values of UPDATEENDPROCESS, from the panel and the current transaction row.
    QVariantList endProcessArguments(const Dataset &transactions) const;
    void btnHelpClick();

    QLabel *lblSqn;
    QLabel *lblProcessID;
    QLabel *lblReceivedOn;
    QLineEdit *edUserID;
    QDateTimeEdit *deEndDate;
    NumberEdit *ceEndQty;
    QComboBox *cbEndType;
    QPlainTextEdit *beRemark;
    QLineEdit *edUserText;
    NumberEdit *ceUserNum;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    QSize sizeHint() const override { return QSize(400, 380); }

private:
    void buildUi();
};

// Shared by the shop-floor panels: a read-only value of the top band, and the band itself.
QLabel *floorBandValue(QWidget *parent, const char *name);
QFrame *floorBand(QWidget *parent);

} // namespace kx
