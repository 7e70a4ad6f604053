#pragma once

#include <QtGlobal>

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
