#pragma once

#include "documents/editorframe.h"

#include <QPointer>

#include <memory>

class QLabel;
class QTabBar;

namespace kx {

class DbEdit;
class DbMemo;
class DbStatusBox;
class PopupField;
class PopupPanel;
class ProcessFlowPanel;

// The work order editor: a document editor of the frame over one WORKORDERHDR row (dtCoreHdr),
// its process flow (dtCoreDet, WORKORDERPROCESSFLOW) and its required materials (dtCoreDet1,
// WORKORDERPROCMAT), in two tabs of the detail grid. The statements come from the data source
// definitions "WOHeader", "WOProcessFlow" and "WOProcessMat", each select bound to the work
// order by the parameter KEYID.
//
// A new work order is stored at once with today's date and the current start time; the
// database gives it its numbers and the status "ON QUEUE". Its flow and materials are copied
// from a process template through the template choice (peTemplateNo), which opens the panel
// pnlProcessFlow; a material row is tied to a flow row through the flow choice of its "Sqn"
// and "Process ID" cells (the same panel).
//
// The panel is borrowed from the popup-panel form when the opener hands one in; without one the
// editor makes its own.
class Tfrmwohdrmain : public EditorFrame
{
    Q_OBJECT
public:
    Tfrmwohdrmain(QWidget *owner,
                  const EditorParams &params,
                  ProcessFlowPanel *flowPanel = nullptr);
    ~Tfrmwohdrmain() override;

    static constexpr int kViewTag = 620;
    static constexpr int kReportSlot = 220;
    static QString clearQuestion()
    {
        return QStringLiteral("Clear existing process flow and material required if any ?");
    }
    static QString workOrderNoStatement()
    {
        return QStringLiteral("SET GENERATOR WORKORDERNO_GEN TO %s");
    }
    static QString jobNoStatement() { return QStringLiteral("SET GENERATOR JOBNO_GEN TO %s"); }

    QLabel *lblTitle = nullptr;
    DbEdit *edJobNo = nullptr;
    DbEdit *edWONo = nullptr;
    DbEdit *edWODate = nullptr;
    DbEdit *edWOQty = nullptr;
    DbEdit *edStartOn = nullptr;
    DbEdit *edItemCode = nullptr;
    DbEdit *edUOM = nullptr;
    DbEdit *edbuyprice = nullptr;
    DbEdit *eddesc1 = nullptr;
    DbEdit *eddesc2 = nullptr;
    DbEdit *edCustomerName = nullptr;
    DbEdit *edDueOn = nullptr;
    DbMemo *edRemark = nullptr;
    DbStatusBox *cbStatus = nullptr;
    DbEdit *edTemplateNo = nullptr; // TEMPLATENO, read only
    PopupField *peTemplateNo = nullptr;
    QTabBar *tcDetail = nullptr;
    Grid *cxDetail = nullptr;
    GridView *tvWOProcessFlow = nullptr;
    GridView *tvWOProcessMat = nullptr;

    ProcessFlowPanel *flowPanel() const { return m_flowPanel; }

    // The template choice opens: the panel lists the template numbers (check boxes on).
    void peTemplateNoPropertiesPopup();
    // The template choice closes: with OK, asks whether to clear the flow first, copies every
    // ticked step with its materials, and sets TEMPLATENO; in every case a pending header is
    // posted and the flow and materials are read again.
    void peTemplateNoPropertiesCloseQuery(PopupResult result);
    // The flow choice of a material row opens / closes (row of the material dataset).
    void tvWOProcessMatPROCESSSQNPropertiesPopup();
    void tvWOProcessMatPROCESSSQNPropertiesCloseQuery(PopupResult result, int row);
    // Ellipsis of "Process ID" in the flow and of "Item Code" in the materials.
    void tvWOProcessFlowPROCESSIDPropertiesButtonClick();
    void tvWOProcessMatITEMCODEPropertiesButtonClick();
    // The navigators' Insert: a row appended to the tab's dataset with FKEYID = the work order.
    bool detailNavigatorButtonClick(Dataset *detail, NavigatorButton button);
    // Shows the tab of a detail (0 flow, 1 materials).
    void showDetailTab(int index);

protected:
    QString ownCaption() const override { return QStringLiteral("Work Order Management"); }
    EditorFamily family() const override { return EditorFamily::Document; }
    bool servesViewTag(int tag) const override { return tag == kViewTag; }
    void fillStatements() override;
    QList<Dataset *> detailDatasets() const override;
    QString detailKeyParam() const override { return QStringLiteral("KEYID"); }
    void newHeaderDefaults(Dataset &header, NewOrigin origin) override;
    void newRecord() override;
    int reportSlot() const override { return viewTag() == kViewTag ? kReportSlot : 0; }

private:
    void buildFields();
    void buildDetail();
    void reopenFlowAndMaterials();
    // A detail row begun without the work order's key (a pick on an empty tab) gets it.
    void tieToWorkOrder(Dataset *detail);

    QPointer<ProcessFlowPanel> m_flowPanel;
    // The panel as the template choice (over the header) and as the flow choice of a material
    // row (over the materials).
    std::unique_ptr<PopupPanel> m_templateChoice;
    std::unique_ptr<PopupPanel> m_flowChoice;
};

} // namespace kx
