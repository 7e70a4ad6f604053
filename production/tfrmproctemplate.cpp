/*
 * Edits one process template: a template-number box above a grid whose steps are rows of the
 * header dataset. m_numberInUse is the number the rows are stored under; boxChanged compares it
 * with the box. Save, navigator buttons, a Yes on close and the closing path all go through
 * renameToBox, which calls RenameTemplate and moves a pending new step to the new number.
 * fillStatements and newRecord load the "ProcessTemplate" statements and put the number into the
 * select.
 */
#include "production/tfrmproctemplate.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dsdefinition.h"
#include "data/productionqueries.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "masters/recordpicker.h"
#include "masters/stdlists.h"
#include "data/fbclient.h"
#include "shell/grid/grid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {
const QString kTemplateNo = QStringLiteral("TEMPLATENO");
} // namespace

Tfrmproctemplate::Tfrmproctemplate(QWidget *owner, const EditorParams &params)
    : EditorFrame(owner, params)
{
    setObjectName(QStringLiteral("frmproctemplate"));
    buildFields();
    // Save renames as well, also when no step is pending.
    QAction *save = toolAction(QStringLiteral("tbSave"));
    disconnect(save, &QAction::triggered, this, &EditorFrame::tbSaveClick);
    connect(save, &QAction::triggered, this, &Tfrmproctemplate::tbSaveClick);
}

QString Tfrmproctemplate::selectFor(const QString &definitionSelect, const QString &templateNo)
{
    QString sql = definitionSelect;
    // Only the first "%s" is replaced, by quotedSqlText of the number; a select without "%s" is
    // returned unchanged.
    const qsizetype at = sql.indexOf(QLatin1String("%s"));
    if (at >= 0)
        sql.replace(at, 2, quotedSqlText(templateNo));
    return sql;
}

void Tfrmproctemplate::buildFields()
{
    auto *outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(12, 10, 12, 4);
    lblTitle = addRaisedTitle(outer, QStringLiteral("Process Template"), 1.5);

    auto *form = new QFormLayout;
    outer->addLayout(form);
    auto *box = new QWidget(headerArea());
    auto *boxLay = new QHBoxLayout(box);
    boxLay->setContentsMargins(0, 0, 0, 0);
    boxLay->setSpacing(0);
    edTemplateNo = new QLineEdit(box);
    edTemplateNo->setObjectName(QStringLiteral("edTemplateNo"));
    edTemplateNoButton = new QToolButton(box);
    edTemplateNoButton->setObjectName(QStringLiteral("edTemplateNoButton"));
    edTemplateNoButton->setText(QStringLiteral("..."));
    edTemplateNoButton->setFocusPolicy(Qt::NoFocus);
    boxLay->addWidget(edTemplateNo, 1);
    boxLay->addWidget(edTemplateNoButton);
    form->addRow(QStringLiteral("Template No"), box);
    registerField(
        box,
        QStringLiteral("Click the ellipsis button to select item code as the template number"));
    edTemplateNo->installEventFilter(this); // Enter moves on
    connect(edTemplateNoButton, &QToolButton::clicked, this,
            &Tfrmproctemplate::edTemplateNoPropertiesButtonClick);

    Dataset *hdr = headerDataset();
    // The steps grid is built on the header dataset's model, so each step is a header row.
    GridViewDecl view = editableLinesView(QStringLiteral("tvProcessList"),
                                          QStringLiteral("Process"), hdr->model());
    GridColumnDecl process = shownColumn(QStringLiteral("PROCESSID"), QStringLiteral("Process ID"));
    process.editor = EditorKind::Ellipsis;
    process.onButtonClick = [this](GridView &, int) {
        tvProcessListPROCESSIDPropertiesButtonClick();
    };
    GridColumnDecl remark = shownColumn(QStringLiteral("REMARK"), QStringLiteral("Remark"));
    remark.editor = EditorKind::Memo;
    GridColumnDecl update
        = shownColumn(QStringLiteral("UPDATEINVENTORY"), QStringLiteral("Update Inventory?"));
    update.editor = EditorKind::FixedList;
    update.items = {QStringLiteral("N"), QStringLiteral("Y")};
    view.columns = {shownColumn(QStringLiteral("PROCESSSQN"), QStringLiteral("Sqn")),
                    process,
                    shownColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description")),
                    shownColumn(QStringLiteral("RATE"), QStringLiteral("Rate")),
                    shownColumn(QStringLiteral("UOM")),
                    shownColumn(QStringLiteral("ESTDURATION"), QStringLiteral("Est. Duration")),
                    remark,
                    update};
    // These fields stay in the view's columns but are never shown.
    for (const char *never : {"KEYID", "TEMPLATENO", "CREATEDBY", "CREATEDON", "LASTMODIFIEDBY",
                              "LASTMODIFIEDON", "KEYFOLDER"})
        view.columns << neverColumn(QString::fromLatin1(never));
    view.footer = {countOf(QStringLiteral("PROCESSSQN"), QStringLiteral("0"))};
    // Returning true from the handler suppresses the button's own action.
    view.onNavigatorButton = [this](GridView &, NavigatorButton b) {
        return tvProcessListNavigatorButtonClick(b);
    };

    cxProcess = new Grid(detailArea());
    cxProcess->setObjectName(QStringLiteral("cxProcess"));
    tvProcessList = cxProcess->addView(view);
    cxProcess->setActiveView(tvProcessList);
    detailArea()->layout()->addWidget(cxProcess);
    detailArea()->show();
    resize(720, 460);
}

void Tfrmproctemplate::setBox(const QString &number)
{
    edTemplateNo->setText(number);
}

bool Tfrmproctemplate::boxChanged() const
{
    return edTemplateNo->text() != m_numberInUse;
}

void Tfrmproctemplate::fillStatements()
{
    Dataset *hdr = headerDataset();
    hdr->setUpdateTable(QStringLiteral("PROCESSTEMPLATE"));
    LoadDataSetStatements(*Tdm::instance(), hdr, QStringLiteral("ProcessTemplate"));
    // A new template selects with an empty number and keeps "Untitled" as the number in use.
    const QString number = IsNew() ? QString() : params().TemplateNo;
    hdr->setSelectSql(selectFor(hdr->selectSql(), number));
    m_numberInUse = IsNew() ? untitled() : number;
    setBox(m_numberInUse);
}

// Every new step is stamped with the number in use, not with the box's possibly edited text.
void Tfrmproctemplate::newHeaderDefaults(Dataset &header, NewOrigin)
{
    // The number in use: "Untitled" for a new template.
    header.setValue(kTemplateNo, m_numberInUse);
}

void Tfrmproctemplate::newRecord()
{
    // A number typed into the box and not yet made permanent counts as a pending change.
    if (boxChanged()) {
        // A new template is refused while a box edit is not yet made permanent.
        prompter().error(changesPendingMessage());
        return;
    }
    Dataset *hdr = headerDataset();
    // The statements are reloaded and the select set for an empty number, as fillStatements does
    // for a new template.
    hdr->close();
    hdr->clearStatements();
    LoadDataSetStatements(*Tdm::instance(), hdr, QStringLiteral("ProcessTemplate"));
    hdr->setSelectSql(selectFor(hdr->selectSql(), QString()));
    hdr->open();
    // Set before beginNewHeader, so newHeaderDefaults stamps "Untitled".
    m_numberInUse = untitled();
    setBox(m_numberInUse);
    beginNewHeader(NewOrigin::NewCommand);
}

void Tfrmproctemplate::tbSaveClick()
{
    Dataset *hdr = headerDataset();
    if (!hdr || !hdr->isActive())
        return;
    if (hdr->isEditing()) {
        EditorFrame::tbSaveClick(); // posts and shows "Changes saved successfully."
        // A refused post leaves the dataset editing, and the rename is skipped.
        if (hdr->isEditing())
            return; // refused: the message has been shown
    }
    if (boxChanged())
        renameToBox();
}

void Tfrmproctemplate::afterHeaderPost(SaveOrigin origin)
{
    // Closing with Yes renames even when the numbers are equal.
    if (origin == SaveOrigin::Close)
        renameToBox();
}

bool Tfrmproctemplate::renameToBox()
{
    const QString box = edTemplateNo->text();
    const QString old = m_numberInUse;
    // On failure both the number in use and the box keep their values.
    if (!RenameTemplate(*Tdm::instance(), box, old))
        return false;
    m_numberInUse = box;
    // The rows already stored carry the new number now; a new step not yet stored follows.
    // A step begun and left untouched is begun again under the new number, still untouched.
    Dataset *hdr = headerDataset();
    // Only a pending insert under the old number is touched. A modified step is retagged; an
    // untouched one is cancelled and begun again, so newHeaderDefaults gives it the new number and
    // it stays unmodified.
    if (hdr->state() == Dataset::State::Insert && hdr->value(kTemplateNo).toString() == old) {
        if (hdr->isModified()) {
            hdr->setValue(kTemplateNo, box);
        } else {
            hdr->cancel();
            beginNewHeader(NewOrigin::NewCommand);
        }
    }
    return true;
}

bool Tfrmproctemplate::tvProcessListNavigatorButtonClick(NavigatorButton button)
{
    Dataset *hdr = headerDataset();
    if (!hdr->isActive())
        return false;
    if (boxChanged()) {
        // Yes renames; No puts the number in use back in the box, before any button acts.
        if (prompter().question(changedQuestion()))
            renameToBox(); // a refused rename keeps the number in use
        else
            setBox(m_numberInUse);
    }
    // Only Insert is handled here; for any other button false lets its own action run.
    if (button != NavigatorButton::Insert)
        return false;
    try {
        // The new step takes the number in use. Even if this fails, true is returned, so the
        // default insert does not also run.
        hdr->append();
        hdr->setValue(kTemplateNo, m_numberInUse);
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    return true;
}

void Tfrmproctemplate::edTemplateNoPropertiesButtonClick()
{
    const std::optional<QVariantMap> item
        = RecordPicker::choose(this, ListCode::Item, {QStringLiteral("ITEMCODE")});
    // An empty optional (the picker cancelled) leaves the box unchanged.
    if (item)
        setBox(item->value(QStringLiteral("ITEMCODE")).toString());
}

void Tfrmproctemplate::tvProcessListPROCESSIDPropertiesButtonClick()
{
    Dataset *hdr = headerDataset();
    if (!hdr->isActive())
        return;
    // Taken before the pick because the pick itself may begin a row.
    const bool empty = hdr->isEmpty();
    RecordPicker::pickInto(
        this, ListCode::Process, hdr,
        sameNames({QStringLiteral("PROCESSID"), QStringLiteral("DESCRIPTION"),
                   QStringLiteral("UOM"), QStringLiteral("RATE"), QStringLiteral("ESTDURATION"),
                   QStringLiteral("REMARK"), QStringLiteral("UPDATEINVENTORY")}),
        PickerListAfter::LeaveOpen);
    // A step begun by the pick itself (the list was empty) belongs to the template in use.
    if (empty && hdr->state() == Dataset::State::Insert && hdr->value(kTemplateNo).isNull())
        hdr->setValue(kTemplateNo, m_numberInUse);
}

void Tfrmproctemplate::done(int r)
{
    // A number typed into the box but not made permanent is a pending change too: closing
    // asks about it when no step is pending (a pending step is asked about by the frame,
    // whose Yes renames after the post).
    if (!isClosed() && !headerPending() && headerDataset()->isActive()) {
        if (edTemplateNo->text() != m_numberInUse) {
            // Answering No closes without renaming; Yes with a failed rename keeps the editor
            // open.
            if (prompter().question(saveQuestion()) && !renameToBox())
                return; // the window stays open
        }
    }
    EditorFrame::done(r);
}

} // namespace kx
