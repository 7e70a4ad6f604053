#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace kx {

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
    int viewTag = 0; // tag of the calling view
    QWidget *view = nullptr; // the calling grid view, when one is shown
    bool isNew() const { return documentKey <= 0 && templateNo.isEmpty() && !locate; }
};

// Opens an editor modally and returns when it has closed.
using EditorOpener = std::function<void(const EditorRequest &)>;

// The editors of the views register here by view tag (10 to 70 and 99 the standard lists and
// company details, 100 and 200 the invoice editor, 300 payments, 400 item receiving, 600
// templates, 620 work orders, 640 the start-process window). The main window looks the opener up
// for New and double-click; a tag without an opener does nothing.
class EditorRegistry
{
public:
    static EditorRegistry &instance();

    void registerOpener(int tag, EditorOpener opener);
    void unregisterOpener(int tag);
    bool hasOpener(int tag) const { return m_openers.contains(tag); }
    // Runs the opener of the tag; false when none is registered.
    bool open(int tag, const EditorRequest &request) const;
    void clear() { m_openers.clear(); }

private:
    QMap<int, EditorOpener> m_openers;
};

inline EditorRegistry &editorRegistry()
{
    return EditorRegistry::instance();
}

} // namespace kx
