/*
 * Builds the process-material popup panel: an item code with a picker button, two description
 * lines, a unit, a required quantity and a rate. load empties the fields, and the picker fills in
 * the code, descriptions, unit and buying price from the chosen item record. store appends one
 * material row tied to the current process row through that row's KEYID and PROCESSID. materials()
 * falls back to the data module's dtCoreDet when no dataset was set. tvProcessCustomDrawCell draws
 * the grid's tvProcessReqMat column as a bold "<Click here>" cell on a fixed background colour.
 */
#include "production/procmatpanel.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "masters/recordpicker.h"
#include "masters/stdlists.h"
#include "production/numberedit.h"
#include "shell/grid/gridcolumn.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {
// These display formats are passed to the NumberEdit fields; the rate pattern has two more decimal
// places than the quantity pattern.
const QString kQtyFormat = QStringLiteral("###,###,##0.00");
const QString kRateFormat = QStringLiteral("###,###,##0.0000");
} // namespace

ProcMatPanel::ProcMatPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlProcMat"));
    buildUi();
}

QString ProcMatPanel::helpText()
{
    return QStringLiteral(
        "You can specify all the necessary material for each and every process. \r\n"
        "The required quantity shall be a numeric value more than zero.\r\n"
        "\r\n"
        "For any further information, please refer to the System Guide in Adobe \r\n"
        "format which you can locate in the Rezudir Ov application folder.");
}

void ProcMatPanel::buildUi()
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    lblTitle = new QLabel(QStringLiteral("Process Material"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    outer->addWidget(lblTitle);

    auto *form = new QFormLayout;
    outer->addLayout(form);
    // The helper sets the object name, tooltip and status tip of each line edit in one place.
    const auto line = [this](const char *name, const QString &hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        e->setStatusTip(hint);
        return e;
    };
    edItemCode = line("edItemCode", QStringLiteral("The material required"));
    edItemCodeButton = new QToolButton(this);
    edItemCodeButton->setObjectName(QStringLiteral("edItemCodeButton"));
    edItemCodeButton->setText(QStringLiteral("..."));
    // The picker button takes no focus, so Tab moves only through the edits and buttons in the
    // order set below.
    edItemCodeButton->setFocusPolicy(Qt::NoFocus);
    edItemCodeButton->setToolTip(edItemCode->toolTip());
    auto *itemRow = new QHBoxLayout;
    itemRow->setSpacing(0);
    itemRow->addWidget(edItemCode, 1);
    itemRow->addWidget(edItemCodeButton);
    form->addRow(QStringLiteral("Item Code"), itemRow);
    edDesc = line("edDesc", QStringLiteral("Description of the material required"));
    form->addRow(QStringLiteral("Description"), edDesc);
    edDesc1 = line("edDesc1", QString());
    form->addRow(QStringLiteral("Description Line 1"), edDesc1);
    edUOM = line("edUOM", QStringLiteral("Unit of measurement"));
    form->addRow(QStringLiteral("UOM"), edUOM);
    ceMatQty = new NumberEdit(kQtyFormat, this);
    ceMatQty->setObjectName(QStringLiteral("ceMatQty"));
    ceMatQty->setToolTip(QStringLiteral("The required material quantity"));
    form->addRow(QStringLiteral("Require Qty"), ceMatQty);
    ceRate = new NumberEdit(kRateFormat, this);
    ceRate->setObjectName(QStringLiteral("ceRate"));
    ceRate->setToolTip(QStringLiteral("Rate or unit price of the material"));
    form->addRow(QStringLiteral("Rate"), ceRate);

    const PanelButtons panelButtons = addPanelButtons(this, outer);
    btnOK = panelButtons.ok;
    btnCancel = panelButtons.cancel;
    btnHelp = panelButtons.help;

    setTabOrder(edItemCode, edDesc);
    setTabOrder(edDesc, edDesc1);
    setTabOrder(edDesc1, edUOM);
    setTabOrder(edUOM, ceMatQty);
    setTabOrder(ceMatQty, ceRate);
    setTabOrder(ceRate, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);

    connect(edItemCodeButton, &QToolButton::clicked, this,
            &ProcMatPanel::edItemCodePropertiesButtonClick);
    // The buttons close the panel through requestClose with a result, and the popup passes that
    // result on to store or cancelled.
    connect(btnOK, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Ok); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { requestClose(PopupResult::Cancel); });
    connect(btnHelp, &QPushButton::clicked, this, &ProcMatPanel::btnHelpClick);
}

Dataset *ProcMatPanel::materials() const
{
    // A dataset set on the panel takes precedence; otherwise dtCoreDet of the Tdm instance is
    // used, or null when there is no instance, in which case the close query stores nothing.
    if (m_materials)
        return m_materials;
    Tdm *dm = Tdm::instance();
    return dm ? dm->dtCoreDet : nullptr;
}

// The process dataset is not used here: each opening starts from empty fields and zero numbers.
void ProcMatPanel::load(Dataset &)
{
    tvProcessReqMatPropertiesPopup();
}

bool ProcMatPanel::store(Dataset &processes)
{
    // The receipt goes against the process dataset's current row. The close query's result is not
    // passed on, so store returns true whether or not a row was appended.
    tvProcessReqMatPropertiesCloseQuery(PopupResult::Ok, &processes, processes.currentRow(),
                                        materials());
    return true;
}

void ProcMatPanel::tvProcessReqMatPropertiesPopup()
{
    edItemCode->clear();
    edDesc->clear();
    edDesc1->clear();
    edUOM->clear();
    ceMatQty->setValue(0);
    ceRate->setValue(0);
}

void ProcMatPanel::edItemCodePropertiesButtonClick()
{
    // The picker is asked for five fields of an item record and closes its list after a choice; it
    // gives no value when the user cancels, and the fields are then left unchanged.
    const std::optional<QVariantMap> item = RecordPicker::choose(
        window(), ListCode::Item,
        {QStringLiteral("ITEMCODE"), QStringLiteral("DESCRIPTION1"), QStringLiteral("DESCRIPTION2"),
         QStringLiteral("UOM"), QStringLiteral("BUYPRICE")},
        PickerListAfter::Close);
    if (!item)
        return;
    edItemCode->setText(item->value(QStringLiteral("ITEMCODE")).toString());
    edDesc->setText(item->value(QStringLiteral("DESCRIPTION1")).toString());
    edDesc1->setText(item->value(QStringLiteral("DESCRIPTION2")).toString());
    edUOM->setText(item->value(QStringLiteral("UOM")).toString());
    ceRate->setValue(item->value(QStringLiteral("BUYPRICE")).toDouble()); // empty: 0
}

bool ProcMatPanel::tvProcessReqMatPropertiesCloseQuery(PopupResult result,
                                                       Dataset *processes,
                                                       int processRow,
                                                       Dataset *materials)
{
    // Cancel, or OK with no item code, stores nothing.
    if (result != PopupResult::Ok || edItemCode->text().isEmpty())
        return false;
    // A materials dataset that is still editing is refused, which covers a row pending from an
    // earlier refused post.
    if (!processes || !materials || !materials->isActive() || materials->isEditing())
        return false;
    // The process row must exist; for example, currentRow() of an empty process dataset fails this
    // check and nothing is stored.
    if (processRow < 0 || processRow >= processes->recordCount())
        return false;
    try {
        materials->append();
        // FKEYID links the material row to the process row's KEYID, and the process ID is copied
        // next to it.
        materials->setValue(QStringLiteral("FKEYID"),
                            processes->valueAt(processRow, QStringLiteral("KEYID")));
        materials->setValue(QStringLiteral("PROCESSID"),
                            processes->valueAt(processRow, QStringLiteral("PROCESSID")));
        materials->setValue(QStringLiteral("ITEMCODE"), edItemCode->text());
        materials->setValue(QStringLiteral("DESCRIPTION1"), edDesc->text());
        materials->setValue(QStringLiteral("DESCRIPTION2"), edDesc1->text());
        materials->setValue(QStringLiteral("UOM"), edUOM->text());
        // value() returns the stored number, or the live parsed text if that field still has the
        // focus.
        materials->setValue(QStringLiteral("RATE"), ceRate->value());
        materials->setValue(QStringLiteral("MATQTY"), ceMatQty->value());
        materials->post();
    } catch (const std::exception &e) {
        // The refused row stays pending: closing with OK adds nothing until it is posted or
        // dropped.
        prompter().error(errorText(e));
        return false;
    }
    return true;
}

void ProcMatPanel::btnHelpClick()
{
    prompter().information(helpText());
}

QColor requireMaterialColour()
{
    return QColor(217, 234, 247);
}

void tvProcessCustomDrawCell(GridCellDraw &cell)
{
    // Only cells of the tvProcessReqMat column are changed; every other cell keeps its normal
    // drawing.
    if (!cell.column || cell.column->name() != QLatin1String("tvProcessReqMat"))
        return;
    cell.background = requireMaterialColour();
    cell.text = QStringLiteral("<Click here>");
    cell.bold = true;
}

} // namespace kx
