#pragma once

#include <QString>

namespace kx {

// Folder codes of KEYFOLDER.
enum FolderCode : int { DefaultFolder = 1, ArchiveFolder = 2, RecycleBin = 3 };
QString folderCaption(int folder);
QString folderHint(int folder);

// Keys of the built-in report titles: such rows never go to the recycle bin.
constexpr qint64 kProtectedKeyLimit = 1000;
QString protectedRowMessage();

// The level of the grid that holds the focus.
struct FocusedLevel
{
    int tag = 0; // view or detail tag (0 for the cost chart)
    bool detail = false; // a detail level, not a top level
    bool table = true; // a table view (false for the cost chart)
    int masterTag = 0; // the level directly above a detail; the tag itself for a top level
};

enum class ContextMenu { None, SendTo, DetailRows, WorkOrderTransaction };

// What the tool bar and the grid allow for a focused level in a folder.
struct ViewRules
{
    bool sendTo = false;
    bool columns = false;
    bool newDocument = false;
    bool print = false;
    bool design = false;
    bool popupColumnsEditable = false; // popup columns that open in the default folder only
    bool focusedEditable = false; // editing of the focused level
    bool masterEditable = false; // editing of the master of a focused detail
    bool detailInsertDelete = false; // inserting and deleting rows of a focused detail
    bool navigatorOnFocused = false; // grid navigator of the focused level
    bool navigatorOnMaster = false; // grid navigator of the master of a focused detail
    ContextMenu focusedMenu = ContextMenu::None;
    ContextMenu masterMenu = ContextMenu::None;
};

struct ViewDecl;

// The rules table applied when the focused level changes, for the focused level's view as the
// catalogue declares it (nullptr: a view without declaration).
ViewRules viewRules(int folder, const FocusedLevel &focus, const ViewDecl *view);
// The same for a view of the built-in catalogue.
ViewRules viewRules(int folder, const FocusedLevel &focus);

// The shell's own item of the detail-row menu ("Delete Selected Title"); the other items are
// the commands of the view's module.
struct DetailMenuItems
{
    bool deleteTitle = false;
    bool deleteTitleEnabled = true;
};
// `masterIsView`: the master of the focused level is a view (top level). Rows of a view's
// details can be deleted; any other master keeps `previous`, the menu as the last
// configuration left it.
DetailMenuItems detailMenuItems(bool masterIsView, const DetailMenuItems &previous);

// The send-to menu as it opens.
struct SendToMenu
{
    bool sendToEnabled = true;
    bool sendAllEnabled = true;
    bool sendToIcon = true;
    bool sendAllIcon = true;
    bool targetVisible[4] = {false, true, true, true}; // by folder code 1..3
    bool emptyRecycleBin = false;
};
SendToMenu sendToMenu(int folder);

} // namespace kx
