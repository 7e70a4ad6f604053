#pragma once

#include "data/reportactions.h"

#include <QColor>
#include <QString>

namespace kx {

class Dataset;
class Tdm;
class Tfrmfabrikxmain;
struct GridCellDraw;
struct ViewState;

// The report catalogue (view 1000, report titles in dtMainHdr, with their layouts, level 1001,
// in dtRptDetail): the commands of the layout menu, what Print and Design act on, and how the
// rows are drawn. The focused layout is the current row of dtRptDetail when it belongs to the
// focused title; a title without layouts has none.
namespace catalogue {

// Component names of the layout menu's items, in menu order ("Delete Selected Title",
// pmiDeleteTitle, is the main window's own).
inline const char *const kCreateFromSystem = "pmiCreateFromSystem";
inline const char *const kCreateFromSelected = "pmiCreateFromSelected";
inline const char *const kSetDefault = "pmiSetDefault";
inline const char *const kImportLayout = "pmiImportLayout";
inline const char *const kExportLayout = "pmiExportLayout";

// The file dialogs' filter: our layout files, extension ".fr3".
QString layoutFileFilter();
QString noContentToCopyMessage();
QString exportedMessage(const QString &fileName);
QString notALayoutMessage(const QString &fileName, const QString &reason);
QString titlesStatusText(); // mouse over the titles
QString layoutsStatusText(); // mouse over the layouts
QString clickToFilterText(); // "<Click here to filter>"
QColor coreReportColor(); // navy: titles with a key of 1000 or less
QColor defaultLayoutColor(); // red
QColor filterCellColor(); // light blue behind the titles' "Filters And Orders"

// The focused layout: dtRptDetail's current row when it belongs to dtMainHdr's current title.
bool hasFocusedLayout(const Tdm &dm);

// "Create New From System Report": an "Untitled" layout under the focused title, a copy of its
// system layout, filter text and remark; both levels are read again and the copy focused.
void createFromSystemReport(Tfrmfabrikxmain &w);
// "Create New From Selected Title": an "Untitled" copy of the focused layout under the same
// title; a layout without content is refused with noContentToCopyMessage().
void createFromSelectedLayout(Tfrmfabrikxmain &w);
// "Set As Default Report": the focused title's DEFAULTRPT becomes the focused layout's key.
void setDefaultLayout(Tfrmfabrikxmain &w);
// "Import Report Structure From...": a layout file of ours replaces the focused layout's
// content byte for byte (name and filter text stay); anything else is refused with a message.
void importLayout(Tfrmfabrikxmain &w);
// "Export Report Structure To...": the focused layout's content written to a file as it is (an
// empty layout gives an empty file).
void exportLayout(Tfrmfabrikxmain &w);

// What Print and Design of the catalogue act on: a title prints its slot (its default layout or
// its system layout) and designs its system layout; a layout prints and designs itself. Lists
// over all folders (folder 0, key 0).
PrintRequest printRequest(const ViewState &state);

// Cell drawing: navy bold titles for the core system reports, the red default layout, and the
// "Filters And Orders" cells that never show the stored text.
void drawTitleCell(GridCellDraw &cell);
void drawLayoutCell(GridCellDraw &cell);

} // namespace catalogue

} // namespace kx
