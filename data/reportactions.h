#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace kx {

// What Print and Design hand to the printing module: the report slot (the KEYID of the report
// title), the record and the folder.
struct PrintRequest
{
    int slot = 0; // 0 or less: nothing to print
    qint64 key = 0; // KEYID of the document (the focused row or the editor's header); 0: none
    int folder = 0; // folder code of the main window's view; 0 from an editor
    bool list = false; // a list report over the folder, not one document

    // The report catalogue hands the layout of its focused row: a user layout (a row of
    // RPTDETAIL), which Print and Design use instead of loading the slot, or a title's system
    // layout (its row of RPTHEADER), which Design works on while Print loads the title's slot
    // as any view does. A layout Design saved is stored back into the row through storeDesign.
    enum class Row { None, UserLayout, SystemLayout };
    Row row = Row::None;
    QByteArray content = {}; // the row's layout, may be empty
    QString filterText = {}; // the row's filter-and-order text
    int systemRpt = 0; // SYSTEMRPT of the focused title (system layouts)
    // Writes a layout saved in the designer into the focused row and posts it; throws on
    // failure (the row stays in edit state).
    std::function<void(const QByteArray &)> storeDesign = nullptr;
};

// Printing and report design as the program installs them. The main window's registry of
// view modules holds the one instance and hands it to the editors it opens; without it, Print
// and Design are disabled everywhere.
class ReportActions
{
public:
    virtual ~ReportActions() = default;
    // Previews / prints the slot's layout over the request's data.
    virtual void print(QWidget *owner, const PrintRequest &request) = 0;
    // Opens the designer on the slot; returns false when a system report was not saved.
    virtual bool design(QWidget *owner, const PrintRequest &request) = 0;
};

} // namespace kx
