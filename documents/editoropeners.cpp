/*
 * Builds editor parameters from a main-window request and registers the view modules that open
 * editors. StandardListsModule serves the view tags it is given and opens TfrmStdList modally on
 * the navigation item's tag as the list code. After the form's scope ends, it closes the shared
 * dtStdList. Registration gives one such module every standard list except the company list, and a
 * second one only the company details; the invoice, payment and item-receiving modules follow.
 */
#include "documents/editoropeners.h"

#include "data/dataset.h"
#include "data/tdm.h"
#include "documents/invoicemodule.h"
#include "documents/itemreceivingmodule.h"
#include "documents/paymentmodule.h"
#include "masters/stdlists.h"
#include "masters/tfrmstdlist.h"

namespace kx {

namespace {

// The standard lists (one module for the family) and the company details.
class StandardListsModule : public ViewModule
{
public:
    explicit StandardListsModule(QList<ViewTag> tags)
        : m_tags(std::move(tags))
    { }
    QList<ViewTag> tags() const override { return m_tags; }
    bool hasEditor() const override { return true; }
    // The form lives only inside the inner block, so it is destroyed before dtStdList is closed.
    void openEditor(const EditorRequest &r) override
    {
        const int code = r.navigationItem.tag;
        // New opens the list without a record to locate; a double-click locates the row.
        const qint64 locate = r.locate && r.documentKey > 0 ? r.documentKey : 0;
        {
            // The company list always opens with key 0, whatever row was double-clicked; the other
            // lists locate the row only for a double-click on a positive key.
            TfrmStdList form(r.owner, code == ListCode::Company ? 0 : locate, QString(),
                             r.navigationItem.caption, code);
            form.execute();
        }
        dm()->dtStdList->close();
    }

private:
    QList<ViewTag> m_tags;
};

} // namespace

EditorParams editorParams(const EditorRequest &request)
{
    EditorParams p;
    p.RememberLayout = request.rememberLayout;
    p.DocumentKey = request.documentKey;
    p.TemplateNo = request.templateNo;
    p.navigationCaption = request.navigationItem.caption;
    p.navigationTag = request.navigationItem.tag;
    // A request without its own view tag falls back on the navigation item's tag; for example,
    // viewTag 0 with item tag 200 gives 200.
    p.viewTag = request.viewTag != 0 ? request.viewTag : request.navigationItem.tag;
    p.viewName = request.viewName;
    p.mainView = request.view;
    p.reports = request.reports;
    return p;
}

void registerEditorOpeners(ViewModuleRegistry &registry)
{
    QList<ViewTag> lists;
    // The company list is left out here because the second module serves it under
    // ViewTag::CompanyDetails.
    for (const StdListInfo &list : stdLists())
        if (list.listCode != ListCode::Company)
            lists << ViewTag {list.listCode};
    registry.add<StandardListsModule>(lists);
    registry.add<StandardListsModule>(QList<ViewTag> {ViewTag::CompanyDetails});
    registry.add<InvoiceModule>();
    registry.add<PaymentModule>();
    registry.add<ItemReceivingModule>();
}

} // namespace kx
