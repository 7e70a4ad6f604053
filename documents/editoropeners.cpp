#include "documents/editoropeners.h"

#include "documents/tfrmitemin.h"
#include "masters/stdlists.h"
#include "masters/tfrmstdlist.h"

namespace kx {

EditorParams editorParams(const EditorRequest &request)
{
    EditorParams p;
    p.RememberLayout = request.rememberLayout;
    p.DocumentKey = request.documentKey;
    p.TemplateNo = request.templateNo;
    p.navigationCaption = request.navigationItem.caption;
    p.navigationTag = request.navigationItem.tag;
    p.viewTag = request.viewTag != 0 ? request.viewTag : request.navigationItem.tag;
    p.viewName = request.viewName;
    p.mainView = request.view;
    return p;
}

void registerEditorOpeners(EditorRegistry &registry)
{
    for (const StdListInfo &list : stdLists()) {
        const int code = list.listCode;
        registry.registerOpener(code, [code](const EditorRequest &r) {
            // New opens the list without a record to locate; a double-click locates the row.
            const qint64 locate = r.locate && r.documentKey > 0 ? r.documentKey : 0;
            TfrmStdList form(r.owner, code == ListCode::Company ? 0 : locate, QString(),
                             r.navigationItem.caption, code);
            form.execute();
        });
    }
    registry.registerOpener(Tfrmitemin::kViewTag, [](const EditorRequest &r) {
        Tfrmitemin editor(r.owner, editorParams(r));
        editor.execute();
    });
}

} // namespace kx
