#pragma once

#include <QFlags>
#include <QList>
#include <QString>

namespace kx {

// What a report designer session may not do. The program picks a set for each layout it opens
// (a stored user layout, a built-in system layout, an empty one); each ban disables the commands
// it names and makes the matching properties read-only.
enum class DesignerBan {
    InsertObjects = 0x001, // objects and bands: inserting, pasting, duplicating, dropping fields
    DeletePages = 0x002,
    CreatePages = 0x004,
    PageOptions = 0x008, // paper, orientation, margins and name of a page
    NewReport = 0x010,
    LoadFromFile = 0x020,
    Save = 0x040, // through the save event and to a file
    Preview = 0x080,
    EditVariables = 0x100,
    ReportOptions = 0x200, // title and description
    ReportData = 0x400, // the data set each data band runs over, group conditions
};
Q_DECLARE_FLAGS(DesignerBans, DesignerBan)
Q_DECLARE_OPERATORS_FOR_FLAGS(DesignerBans)

// The eleven bans in the order above.
inline QList<DesignerBan> designerBanList()
{
    return {DesignerBan::InsertObjects, DesignerBan::DeletePages, DesignerBan::CreatePages,
            DesignerBan::PageOptions,   DesignerBan::NewReport,   DesignerBan::LoadFromFile,
            DesignerBan::Save,          DesignerBan::Preview,     DesignerBan::EditVariables,
            DesignerBan::ReportOptions, DesignerBan::ReportData};
}

inline DesignerBans allDesignerBans()
{
    DesignerBans all;
    for (DesignerBan b : designerBanList())
        all |= b;
    return all;
}

// "inserting objects", ... as the designer's tooltips name a banned command's reason.
QString designerBanText(DesignerBan ban);

} // namespace kx
