#pragma once

// What editor tests hand an editor: the opening parameters the main window passes for a view,
// and printing and design that record what they were asked.

#include "data/fbclient.h"
#include "data/reportactions.h"
#include "documents/editorframe.h"

#include <QStringList>

namespace kx::test {

// The parameters of an editor opened from the view with this tag (key 0 or less: a new record).
inline EditorParams
viewEditorParams(int tag, const QString &caption, const QString &viewName, qint64 key)
{
    EditorParams p;
    p.DocumentKey = key;
    p.navigationCaption = caption;
    p.navigationTag = tag;
    p.viewTag = tag;
    p.viewName = viewName;
    return p;
}

// Printing and design as the printing module installs them; each call recorded as
// "print SLOT KEY" or "design SLOT". `fail` makes printing refuse the way an empty layout does,
// `designResult` is what design answers (true: a layout was stored).
struct FakeReports : ReportActions
{
    void print(QWidget *, const PrintRequest &r) override
    {
        calls << QStringLiteral("print %1 %2").arg(r.slot).arg(r.key);
        if (fail)
            throw DbError(QStringLiteral("Report Content is empty. Printing aborted."));
    }
    bool design(QWidget *, const PrintRequest &r) override
    {
        calls << QStringLiteral("design %1").arg(r.slot);
        return designResult;
    }
    QStringList calls;
    bool fail = false;
    bool designResult = true;
};

} // namespace kx::test
