#pragma once

#include "documents/documenttotals.h"
#include "documents/editorframe.h"

class QLabel;
class QLineEdit;

namespace kx {

class DbComboBox;
class DbEdit;
class DbPopupMemo;
class GridView;

// The payment editor: a document editor of the frame over one PAYHDR row (who is paid, for
// what, how) and its PAYDET lines (the payee's documents being paid, each with its tax). The
// payment's total is not stored: the editor shows the sum of the lines' totals.
class TfrmPayKx : public EditorFrame
{
    Q_OBJECT
public:
    TfrmPayKx(QWidget *owner, const EditorParams &params);

    static constexpr int kViewTag = 300;
    static constexpr int kReportSlot = 205;
    static QStringList payMethods(); // "CASH", "CREDIT CARD", "CHEQUE", "OTHERS"

    // The payment's total as shown below the grid (rounded to cents), and recomputing it from
    // the lines.
    double totalAmount() const { return m_total; }
    void recomputeTotal();

    QLabel *lblTitle = nullptr;
    DbEdit *edPayNo = nullptr;
    DbEdit *edPayDate = nullptr;
    DbEdit *edSupplierName = nullptr;
    DbEdit *edAdd1 = nullptr;
    DbEdit *edAdd2 = nullptr;
    DbEdit *edAdd3 = nullptr;
    DbEdit *edPayType = nullptr;
    DbComboBox *cbPayMethod = nullptr;
    DbEdit *edPayMethodNo = nullptr;
    DbPopupMemo *pmRemark = nullptr;
    Grid *grid = nullptr;
    GridView *tvPayDet = nullptr;
    QLineEdit *ceTotalAmount = nullptr;

protected:
    QString ownCaption() const override { return QStringLiteral("Payment Kx"); }
    EditorFamily family() const override { return EditorFamily::Document; }
    bool servesViewTag(int tag) const override { return tag == kViewTag; }
    EditorStatements ownStatements() const override;
    QList<Dataset *> detailDatasets() const override;
    void resetTotals() override;
    int reportSlot() const override { return kReportSlot; }

private:
    void buildHeader();
    void buildLines();
    void showTotal();

    double m_total = 0;
};

} // namespace kx
