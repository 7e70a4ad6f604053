#pragma once

namespace kx {

class ViewModuleRegistry;

// The view modules of production:
//  - processes (60): the standard list editor of the module that served the view before (the
//    standard lists), plus the "Require Material" cells, drawn as clickable cells, with the
//    Require Material panel pnlProcMat dropping down from them;
//  - process templates (600): the process template editor, opened on the row's template number;
//  - work orders (620): the work order editor, which borrows the template choice panel
//    pnlProcessFlow from the popup-panel form;
//  - work-order transactions (640): the start-process editor, the "End Process" and
//    "Mat Receiving" cells drawn as clickable cells (locked while the work order is off the
//    floor) with the panels pnlEndProcess and pnlMatRec, the Start Process, Close Process and
//    Finalize Process commands of the details' menu, and that submenu built from the end types
//    once the database is connected.
// Register after registerEditorOpeners(), whose standard lists module the processes module
// keeps as its editor.
void registerProductionModules(ViewModuleRegistry &registry);

} // namespace kx
