/*
 * Edits a work order header (WORKORDERHDR) along with two detail datasets from Tdm: its process
 * flow (dtCoreDet) and its required materials (dtCoreDet1). These appear as two views of one grid,
 * switched by a tab bar. One ProcessFlowPanel serves two popup adapters. TemplateChoice backs the
 * header's template field and copies a template's ticked steps into the work order, then stores
 * the header and reopens both details. FlowChoice backs the material grid's Sqn and Process ID
 * columns and fills them from a chosen flow row. Rows inserted or picked in either detail are tied
 * to the header through FKEYID = KEYID.
 */
#include "production/tfrmwohdrmain.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dsdefinition.h"
#include "data/productionqueries.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "documents/dbcontrols.h"
#include "masters/recordpicker.h"
#include "masters/stdlists.h"
#include "data/fbclient.h"
#include "production/processflowpanel.h"
#include "production/statusbox.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/popupfield.h"
#include "shell/grid/popuppanel.h"

#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace kx {

namespace {

// The process flow rows of the work order, saved to WORKORDERPROCESSFLOW.
Dataset *flowDataset()
{
    return Tdm::instance()->dtCoreDet;
}
// The required material rows, saved to WORKORDERPROCMAT.
Dataset *materialDataset()
{
    return Tdm::instance()->dtCoreDet1;
}

// Builds a shown grid column whose caption is empty unless one is given.
GridColumnDecl column(const char *field, const char *caption = "")
{
    return shownColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
}

// Routes the header popup's life cycle to the editor. load opens the template choice, store
// applies it with Ok, and cancelled still runs the close handler, which stores a pending header
// and reopens the details.
class TemplateChoice : public PopupPanel
{
public:
    explicit TemplateChoice(Tfrmwohdrmain &editor)
        : m_editor(editor)
    { }
    // Both adapters show the same panel widget, which the editor keeps hidden outside popups.
    QWidget *widget() override { return m_editor.flowPanel(); }
    void load(Dataset &) override { m_editor.peTemplateNoPropertiesPopup(); }
    bool store(Dataset &) override
    {
        m_editor.peTemplateNoPropertiesCloseQuery(PopupResult::Ok);
        // Store always reports success; errors are shown inside the close handler instead.
        return true;
    }
    void cancelled(Dataset &) override
    {
        m_editor.peTemplateNoPropertiesCloseQuery(PopupResult::Cancel);
    }

private:
    // The adapter holds a reference to the editor that owns it, so it must not outlive that
    // editor.
    Tfrmwohdrmain &m_editor;
};

// Routes the material grid's Sqn and Process ID popups to the editor. Only Ok (store) is handled
// here, and it passes the materials' current row so the handler can return to that row.
class FlowChoice : public PopupPanel
{
public:
    explicit FlowChoice(Tfrmwohdrmain &editor)
        : m_editor(editor)
    { }
    QWidget *widget() override { return m_editor.flowPanel(); }
    void load(Dataset &) override { m_editor.tvWOProcessMatPROCESSSQNPropertiesPopup(); }
    bool store(Dataset &materials) override
    {
        m_editor.tvWOProcessMatPROCESSSQNPropertiesCloseQuery(PopupResult::Ok,
                                                              materials.currentRow());
        return true;
    }

private:
    Tfrmwohdrmain &m_editor;
};

} // namespace

Tfrmwohdrmain::~Tfrmwohdrmain() = default;

// A caller may pass in a shared panel; otherwise the editor creates one as its own child. Both
// adapters are built before buildFields and buildDetail, because those attach them.
Tfrmwohdrmain::Tfrmwohdrmain(QWidget *owner, const EditorParams &params, ProcessFlowPanel *panel)
    : EditorFrame(owner, params)
    , m_flowPanel(panel)
{
    setObjectName(QStringLiteral("frmwohdrmain"));
    if (!m_flowPanel)
        m_flowPanel = new ProcessFlowPanel(this);
    m_flowPanel->hide();
    m_templateChoice = std::make_unique<TemplateChoice>(*this);
    m_flowChoice = std::make_unique<FlowChoice>(*this);
    buildFields();
    buildDetail();
}

QList<Dataset *> Tfrmwohdrmain::detailDatasets() const
{
    // The flow dataset is always listed before the materials dataset.
    return {flowDataset(), materialDataset()};
}

void Tfrmwohdrmain::buildFields()
{
    Dataset *hdr = headerDataset();
    auto *outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(12, 10, 12, 4);
    lblTitle = addRaisedTitle(outer, QStringLiteral("Work Order Management"), 1.5);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);
    // The caption goes in column col and the widget in col+1. A null caption leaves the caption
    // cell empty, as for the second description line.
    const auto place = [&](QWidget *w, const char *caption, int row, int col, int span = 1) {
        if (caption)
            grid->addWidget(new QLabel(QString::fromLatin1(caption), headerArea()), row, col);
        grid->addWidget(w, row, col + 1, 1, span);
    };
    const auto edit = [&](DbEdit *&target, const char *name, const char *field, FieldKind kind,
                          const QString &hint) {
        target = new DbEdit(hdr, QString::fromLatin1(field), kind, headerArea());
        target->setObjectName(QString::fromLatin1(name));
        registerField(target, hint);
    };
    const QString numberHint = documentNumberHint();
    edit(edJobNo, "edJobNo", "JOBNO", FieldKind::Text, numberHint);
    edit(edWONo, "edWONo", "WORKORDERNO", FieldKind::Text, numberHint);
    edit(edWODate, "edWODate", "WODATE", FieldKind::Date,
         QStringLiteral("Work order created date"));
    edit(edWOQty, "edWOQty", "WOQTY", FieldKind::Number,
         QStringLiteral("The quantity required to produce"));
    edit(edStartOn, "edStartOn", "STARTON", FieldKind::DateTime,
         QStringLiteral("Schedule to start on this date"));
    edit(edItemCode, "edItemCode", "ITEMCODE", FieldKind::Text, RecordPicker::fieldHint());
    edit(edUOM, "edUOM", "UOM", FieldKind::Text, QStringLiteral("Unit Of Measurement"));
    edit(edbuyprice, "edbuyprice", "BUYPRICE", FieldKind::Number,
         QStringLiteral("The unit price of the product"));
    edit(eddesc1, "eddesc1", "DESCRIPTION1", FieldKind::Text,
         QStringLiteral("First line of description of item"));
    edit(eddesc2, "eddesc2", "DESCRIPTION2", FieldKind::Text,
         QStringLiteral("Second line of description of item"));
    edit(edCustomerName, "edCustomerName", "CUSTOMERNAME", FieldKind::Text,
         RecordPicker::fieldHint());
    edit(edDueOn, "edDueOn", "DUEDATE", FieldKind::Date,
         QStringLiteral("This work order will due on this date"));
    edRemark = new DbMemo(hdr, QStringLiteral("REMARK"), headerArea());
    edRemark->setObjectName(QStringLiteral("edRemark"));
    edRemark->setTabChangesFocus(true);
    edRemark->setFixedHeight(48);
    registerField(edRemark, QString());
    cbStatus = new DbStatusBox(hdr, QStringLiteral("WOSTATUS"), headerArea());
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    registerField(cbStatus, QStringLiteral("Show the status of work order"));

    edWOQty->setDisplayFormat(QStringLiteral("###,###,##0.00"));
    edbuyprice->setDisplayFormat(QStringLiteral("###,###,##0.0000"));
    // Each button fetches the next number from its statement into the field.
    addDocumentNumberButton(edJobNo, jobNoStatement());
    addDocumentNumberButton(edWONo, workOrderNoStatement());
    // Picking an item fills these five header fields from the item list's fields of the same name.
    addPicker(edItemCode, ListCode::Item,
              sameNames({QStringLiteral("ITEMCODE"), QStringLiteral("DESCRIPTION1"),
                         QStringLiteral("DESCRIPTION2"), QStringLiteral("UOM"),
                         QStringLiteral("BUYPRICE")}));
    addPicker(edCustomerName, ListCode::Customer, sameNames({QStringLiteral("CUSTOMERNAME")}));

    place(edJobNo, "Job No", 0, 0);
    place(edWONo, "WO No", 0, 2);
    place(edWODate, "WO Date", 1, 0);
    place(edWOQty, "WO Qty", 1, 2);
    place(edStartOn, "Start On", 2, 0);
    place(cbStatus, "Status", 2, 2);
    place(edItemCode, "Item Code", 3, 0);
    place(edUOM, "UOM", 3, 2);
    place(edbuyprice, "Unit Price", 4, 0);
    place(edCustomerName, "Customer", 4, 2);
    place(eddesc1, "Description", 5, 0, 3);
    place(eddesc2, nullptr, 6, 0, 3);
    place(edDueOn, "Due On", 7, 0);
    place(edRemark, "Remark", 8, 0, 3);

    // The template last applied, and the choice that applies one.
    edTemplateNo = new DbEdit(hdr, QStringLiteral("TEMPLATENO"), FieldKind::Text, headerArea());
    edTemplateNo->setObjectName(QStringLiteral("edTemplateNo"));
    // TEMPLATENO cannot be typed or focused. Only the template close handler sets it.
    edTemplateNo->setReadOnly(true);
    edTemplateNo->setFocusPolicy(Qt::NoFocus);
    peTemplateNo = new PopupField(headerArea());
    peTemplateNo->setObjectName(QStringLiteral("peTemplateNo"));
    peTemplateNo->setText(QStringLiteral("Click Here"));
    const QString templateHint = QStringLiteral("Select the process template to use");
    peTemplateNo->setToolTip(templateHint);
    peTemplateNo->setStatusTip(templateHint);
    peTemplateNo->lineEdit()->setToolTip(templateHint);
    peTemplateNo->lineEdit()->setStatusTip(templateHint);
    // The popup field is bound to the header dataset, so the adapter's load, store and cancel
    // receive the header.
    attachPopupPanel(m_templateChoice.get(), peTemplateNo, hdr);
    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(edTemplateNo, 1);
    templateRow->addWidget(peTemplateNo, 1);
    grid->addWidget(new QLabel(QStringLiteral("Template No"), headerArea()), 9, 0);
    grid->addLayout(templateRow, 9, 1, 1, 3);

    // Tab order: the header fields in their order.
    QWidget *order[] = {edJobNo,        edWONo,  edWODate,   edWOQty,  edStartOn,
                        edItemCode,     edUOM,   edbuyprice, eddesc1,  eddesc2,
                        edCustomerName, edDueOn, edRemark,   cbStatus, peTemplateNo};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Tfrmwohdrmain::buildDetail()
{
    // Every detail view is an editable lines view over its dataset's model, without a footer.
    auto base = [](const char *name, const char *caption, Dataset *ds) {
        GridViewDecl v = editableLinesView(QString::fromLatin1(name), QString::fromLatin1(caption),
                                           ds->model());
        v.showFooter = false;
        return v;
    };
    const QStringList uoms
        = {QStringLiteral("Minutes"), QStringLiteral("Hours"), QStringLiteral("Days")};

    GridViewDecl flow = base("tvWOProcessFlow", "Required Process Flow", flowDataset());
    GridColumnDecl process = column("PROCESSID", "Process ID");
    process.editor = EditorKind::Ellipsis;
    // The process column's ellipsis opens the process picker for the current flow row.
    process.onButtonClick = [this](GridView &, int) {
        tvWOProcessFlowPROCESSIDPropertiesButtonClick();
    };
    GridColumnDecl uom = column("UOM");
    uom.editor = EditorKind::FixedList;
    uom.items = uoms;
    GridColumnDecl remark = column("REMARK", "Remark");
    remark.editor = EditorKind::Memo;
    GridColumnDecl update = column("UPDATEINVENTORY", "Update Inventory?");
    update.editor = EditorKind::FixedList;
    update.items = {QStringLiteral("N"), QStringLiteral("Y")};
    // KEYID and FKEYID are kept in the view but never shown.
    flow.columns = {column("PROCESSSQN", "Sqn"),
                    process,
                    column("DESCRIPTION", "Description"),
                    column("RATE", "Rate"),
                    uom,
                    column("ESTDURATION", "Est. Duration"),
                    remark,
                    update,
                    neverColumn(QStringLiteral("KEYID")),
                    neverColumn(QStringLiteral("FKEYID"))};
    // Navigator Insert on the flow view appends a row tied to the header; see
    // detailNavigatorButtonClick.
    flow.onNavigatorButton = [this](GridView &, NavigatorButton b) {
        return detailNavigatorButtonClick(flowDataset(), b);
    };

    GridViewDecl mat = base("tvWOProcessMat", "Required Material", materialDataset());
    // Both Sqn and Process ID become popup columns. Both are attached to the same FlowChoice
    // below.
    const auto flowChoice = [](const char *field, const char *caption) {
        GridColumnDecl c = column(field, caption);
        c.editor = EditorKind::Popup;
        return c;
    };
    // The item ellipsis fills the material row from the item list, mapping BUYPRICE into RATE.
    GridColumnDecl item = column("ITEMCODE", "Item Code");
    item.editor = EditorKind::Ellipsis;
    item.onButtonClick = [this](GridView &, int) {
        tvWOProcessMatITEMCODEPropertiesButtonClick();
    };
    mat.columns
        = {flowChoice("PROCESSSQN", "Sqn"),
           flowChoice("PROCESSID", "Process ID"),
           item,
           hiddenColumn(QStringLiteral("DESCRIPTION1"), QStringLiteral("Description")),
           hiddenColumn(QStringLiteral("DESCRIPTION2"), QStringLiteral("Description Line 1")),
           column("UOM"),
           column("RATE", "Rate"),
           column("MATQTY", "Req Mat Per Unit"),
           neverColumn(QStringLiteral("KEYID")),
           neverColumn(QStringLiteral("FKEYID"))};
    mat.onNavigatorButton = [this](GridView &, NavigatorButton b) {
        return detailNavigatorButtonClick(materialDataset(), b);
    };

    // Tab 0 is the flow and tab 1 the materials. This order must match the index test in the
    // currentChanged handler below.
    tcDetail = new QTabBar(detailArea());
    tcDetail->setObjectName(QStringLiteral("tcDetail"));
    tcDetail->addTab(QStringLiteral("Required Process Flow"));
    tcDetail->addTab(QStringLiteral("Required Material"));
    tcDetail->setExpanding(false);
    detailArea()->layout()->addWidget(tcDetail);
    cxDetail = new Grid(detailArea());
    cxDetail->setObjectName(QStringLiteral("cxDetail"));
    tvWOProcessFlow = cxDetail->addView(flow);
    tvWOProcessMat = cxDetail->addView(mat);
    // The flow view starts active, matching tab 0.
    cxDetail->setActiveView(tvWOProcessFlow);
    for (const char *field : {"PROCESSSQN", "PROCESSID"})
        attachPopupPanel(m_flowChoice.get(), tvWOProcessMat->column(QString::fromLatin1(field)),
                         materialDataset());
    setDetailGrid(cxDetail);
    // Index 1 shows the materials; any other index shows the flow.
    connect(tcDetail, &QTabBar::currentChanged, this, [this](int index) {
        cxDetail->setActiveView(index == 1 ? tvWOProcessMat : tvWOProcessFlow);
    });
    resize(780, 680);
}

void Tfrmwohdrmain::showDetailTab(int index)
{
    // Switching the view is left to the tab bar's currentChanged handler.
    tcDetail->setCurrentIndex(index);
}

void Tfrmwohdrmain::fillStatements()
{
    Tdm &dm = *Tdm::instance();
    Dataset *hdr = headerDataset();
    // Each dataset gets its own update table and the statements of its data source definition; the
    // header is selected by :KEYID.
    hdr->setUpdateTable(QStringLiteral("WORKORDERHDR"));
    flowDataset()->setUpdateTable(QStringLiteral("WORKORDERPROCESSFLOW"));
    materialDataset()->setUpdateTable(QStringLiteral("WORKORDERPROCMAT"));
    LoadDataSetStatements(dm, hdr, QStringLiteral("WOHeader"));
    LoadDataSetStatements(dm, flowDataset(), QStringLiteral("WOProcessFlow"));
    LoadDataSetStatements(dm, materialDataset(), QStringLiteral("WOProcessMat"));
    hdr->setParam(QStringLiteral("KEYID"), DocumentKey());
}

void Tfrmwohdrmain::newHeaderDefaults(Dataset &header, NewOrigin origin)
{
    // Only a work order opened as new is dated; New inside the editor leaves both empty.
    if (origin != NewOrigin::SetUp)
        return;
    // The date and start time come from the local clock.
    header.setValue(QStringLiteral("WODATE"), QDate::currentDate());
    header.setValue(QStringLiteral("STARTON"), QDateTime::currentDateTime());
}

void Tfrmwohdrmain::newRecord()
{
    // The base call runs first; the header's :KEYID is then bound again to the document key as it
    // stands after that call.
    EditorFrame::newRecord();
    headerDataset()->setParam(QStringLiteral("KEYID"), DocumentKey());
}

void Tfrmwohdrmain::reopenFlowAndMaterials()
{
    try {
        // A failed reopen is shown, not thrown, so the template close handler still finishes.
        reopenDetails();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

// ------------------------------------------------------------------------ template choice

void Tfrmwohdrmain::peTemplateNoPropertiesPopup()
{
    // Loads the template list into the shared panel before it is shown.
    m_flowPanel->openTemplateChoice(*Tdm::instance());
}

void Tfrmwohdrmain::peTemplateNoPropertiesCloseQuery(PopupResult result)
{
    Tdm &dm = *Tdm::instance();
    Dataset *hdr = headerDataset();
    // Uncommitted header edits are stored first. Only Ok with an open header positioned on a row
    // applies the template.
    commitFields();
    if (result == PopupResult::Ok && hdr->isActive() && hdr->currentRow() >= 0) {
        try {
            const qint64 key = hdr->value(QStringLiteral("KEYID")).toLongLong();
            // Answering Yes deletes the work order's existing flow and material rows before
            // copying. Answering No keeps them and adds the template's steps alongside.
            if (prompter().question(clearQuestion()))
                DeleteProcessAndMaterials(dm, key); // a failure is shown; the steps go on
            // Each step is committed by itself; a failing one is shown and the next still
            // copied.
            for (qint64 step : m_flowPanel->tickedKeys())
                AddProcessAndMaterials(dm, key, step);
            if (!hdr->isEditing())
                hdr->edit();
            hdr->setValue(QStringLiteral("TEMPLATENO"), m_flowPanel->templateNo());
        } catch (const std::exception &e) {
            prompter().error(errorText(e));
        }
    }
    // Whatever the outcome: a pending header is stored and the copied rows are shown.
    if (hdr->isActive() && hdr->isEditing()) {
        try {
            hdr->post();
        } catch (const std::exception &e) {
            prompter().error(errorText(e));
        }
    }
    reopenFlowAndMaterials();
}

// ---------------------------------------------------------------------------- flow choice

void Tfrmwohdrmain::tvWOProcessMatPROCESSSQNPropertiesPopup()
{
    // The flow choice lists this work order's own flow rows from dtCoreDet.
    m_flowPanel->openFlowChoice(flowDataset());
}

void Tfrmwohdrmain::tvWOProcessMatPROCESSSQNPropertiesCloseQuery(PopupResult result, int row)
{
    // Cancel or a missing selection leaves the material row unchanged.
    if (result != PopupResult::Ok)
        return;
    QTreeWidgetItem *entry = m_flowPanel->selectedEntry();
    Dataset *mat = materialDataset();
    if (!entry || !mat->isActive())
        return;
    try {
        // The popup's row takes precedence over the dataset cursor; with no current row
        // afterwards, nothing is written.
        if (row >= 0 && mat->currentRow() != row)
            mat->setCurrentRow(row);
        if (mat->currentRow() < 0)
            return;
        mat->edit();
        // Column 0 of the entry holds the sequence and column 1 the process ID. For example, "20"
        // is stored as 20, and empty text is stored as null.
        const QString sqn = entry->text(0);
        mat->setValue(QStringLiteral("PROCESSSQN"),
                      sqn.isEmpty() ? QVariant() : QVariant(sqn.toLongLong()));
        mat->setValue(QStringLiteral("PROCESSID"), entry->text(1));
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

// ------------------------------------------------------------------------ detail pickers

void Tfrmwohdrmain::tieToWorkOrder(Dataset *detail)
{
    // Only a row being inserted whose FKEYID is still null is tied to the header. Existing rows
    // keep their work order.
    if (detail->state() == Dataset::State::Insert
        && detail->value(QStringLiteral("FKEYID")).isNull())
        detail->setValue(QStringLiteral("FKEYID"), headerDataset()->value(QStringLiteral("KEYID")));
}

void Tfrmwohdrmain::tvWOProcessFlowPROCESSIDPropertiesButtonClick()
{
    Dataset *flow = flowDataset();
    if (!flow->isActive() || !headerDataset()->isActive())
        return;
    // On a successful pick, the seven same-named process fields are copied into the current flow
    // row, which is then tied to the work order.
    if (RecordPicker::pickInto(
            this, ListCode::Process, flow,
            sameNames({QStringLiteral("PROCESSID"), QStringLiteral("DESCRIPTION"),
                       QStringLiteral("RATE"), QStringLiteral("UOM"), QStringLiteral("ESTDURATION"),
                       QStringLiteral("REMARK"), QStringLiteral("UPDATEINVENTORY")}),
            PickerListAfter::LeaveOpen))
        tieToWorkOrder(flow);
}

void Tfrmwohdrmain::tvWOProcessMatITEMCODEPropertiesButtonClick()
{
    Dataset *mat = materialDataset();
    if (!mat->isActive() || !headerDataset()->isActive())
        return;
    // The mapping here is not by same names: the item's BUYPRICE goes into the material's RATE.
    if (RecordPicker::pickInto(this, ListCode::Item, mat,
                               {{QStringLiteral("ITEMCODE"), QStringLiteral("ITEMCODE")},
                                {QStringLiteral("DESCRIPTION1"), QStringLiteral("DESCRIPTION1")},
                                {QStringLiteral("DESCRIPTION2"), QStringLiteral("DESCRIPTION2")},
                                {QStringLiteral("UOM"), QStringLiteral("UOM")},
                                {QStringLiteral("BUYPRICE"), QStringLiteral("RATE")}},
                               PickerListAfter::LeaveOpen))
        tieToWorkOrder(mat);
}

bool Tfrmwohdrmain::detailNavigatorButtonClick(Dataset *detail, NavigatorButton button)
{
    // Only Insert is handled; every other button returns false.
    if (button != NavigatorButton::Insert)
        return false;
    Dataset *hdr = headerDataset();
    try {
        // A failed append or key assignment is shown, and the method still returns true for
        // Insert.
        detail->append();
        detail->setValue(QStringLiteral("FKEYID"), hdr->value(QStringLiteral("KEYID")));
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    return true;
}

} // namespace kx
