#pragma once

#include <QString>

class QWidget;

namespace kx {

class ReportActions;

// A navigation item as editors see it: its caption and tag tell which kind of record the
// editor works on (for example cash bill or invoice).
struct NavigationItemRef
{
    QString caption;
    int tag = 0;
};

// Everything the main window hands to an editor it opens.
struct EditorRequest
{
    QWidget *owner = nullptr; // the main window
    bool rememberLayout = false; // the grid-layout option at the moment of opening
    qint64 documentKey = -1; // the record's KEYID; -1 for a new record
    QString templateNo; // process templates: the template number (empty: new)
    bool locate = false; // standard lists: locate documentKey in the list
    NavigationItemRef navigationItem;
    QString viewName; // component name of the calling view (tvInvoice ...)
    int viewTag = 0; // tag of the calling view; 0 when no view called (company details)
    QWidget *view = nullptr; // the calling grid view, when one is shown
    ReportActions *reports = nullptr; // the program's printing, for the editor's Print and Design
    bool isNew() const { return documentKey <= 0 && templateNo.isEmpty() && !locate; }
};

} // namespace kx
