#pragma once

#include "documents/editorframe.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace kx {

// The process template editor: a record editor of the frame over the rows of one template (all
// PROCESSTEMPLATE rows of the default folder that share a template number), with the template
// number in a box of its own above the grid of steps. Statements come from the data source
// definition "ProcessTemplate", whose select carries one "%s" for the quoted number.
//
// The template number is changed by renaming: one statement moves every row of the old number
// (in every folder) to the new one, so a template whose new number another template already
// has merges into it. A new template is stored under "Untitled" until it is renamed. The
// editor keeps the number its rows are stored under (numberInUse()); the box may differ from it
// until the change is made permanent by Save, by closing with Yes, or by answering Yes to the
// question a navigator button asks.
class Tfrmproctemplate : public EditorFrame
{
    Q_OBJECT
public:
    Tfrmproctemplate(QWidget *owner, const EditorParams &params);

    static constexpr int kViewTag = 600;
    static QString untitled() { return QStringLiteral("Untitled"); }
    static QString changedQuestion()
    {
        return QStringLiteral("Template No has been changed, make the changes permanent?");
    }
    // The select of the definition with its "%s" replaced by the quoted number (quotes inside
    // doubled), or by two single quotes for a new template.
    static QString selectFor(const QString &definitionSelect, const QString &templateNo);

    QLabel *lblTitle = nullptr;
    QLineEdit *edTemplateNo = nullptr;
    QToolButton *edTemplateNoButton = nullptr;
    Grid *cxProcess = nullptr;
    GridView *tvProcessList = nullptr;

    QString numberInUse() const { return m_numberInUse; }

    // Save: posts a pending step ("Changes saved successfully."), then renames the template
    // when the box differs from the number in use. Nothing pending shows nothing.
    void tbSaveClick();
    // The ellipsis of the template number: the item picker; on OK the item code replaces the
    // box's text.
    void edTemplateNoPropertiesButtonClick();
    // The ellipsis of a step's "Process ID": the process picker; on OK the focused step is put
    // into edit state and takes the process's values (its sequence number stays).
    void tvProcessListPROCESSIDPropertiesButtonClick();
    // Before any navigator button acts (true: the button's own action is skipped).
    bool tvProcessListNavigatorButtonClick(NavigatorButton button);

    void done(int r) override;

protected:
    QString ownCaption() const override { return QStringLiteral("Process Template"); }
    EditorFamily family() const override { return EditorFamily::Record; }
    bool servesViewTag(int tag) const override { return tag == kViewTag; }
    void fillStatements() override;
    void newHeaderDefaults(Dataset &header, NewOrigin origin) override;
    void newRecord() override;
    bool reportsNothingToSave() const override { return false; }
    void afterHeaderPost(SaveOrigin origin) override;

private:
    void buildFields();
    bool boxChanged() const;
    // Renames numberInUse() to the box's number; on success the box's number is in use and a
    // new step still pending takes it. Errors are shown; false then.
    bool renameToBox();
    void setBox(const QString &number);

    QString m_numberInUse;
};

} // namespace kx
