/*
 * Lists process steps in a tree and runs in two modes. In template choice, a combo of template
 * numbers drives a checkable list of the chosen template's steps, read through the Tdm kept in
 * m_dm. In flow choice, a dataset's rows are listed without check boxes. openTemplateChoice has to
 * run before a combo change can load anything, because it sets m_dm and turns m_checkBoxes on. OK
 * and Cancel close the enclosing GridPopup with a result, and the opener then reads templateNo,
 * tickedKeys or selectedEntry.
 */
#include "production/processflowpanel.h"
#include "shell/grid/popuppanel.h"

#include "data/dataset.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "shell/grid/gridpopup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kx {

bool LoadTemplateNumbers(Tdm &dm, QComboBox *box)
{
    QStringList numbers;
    if (!LoadTemplateNumbers(dm, numbers))
        return false;
    // A fixed, sorted list.
    std::sort(numbers.begin(), numbers.end(), [](const QString &a, const QString &b) {
        // Numbers are compared without case, and ties fall back to a case-sensitive compare so the
        // order stays fixed: "AB" comes before "ab" because 'A' sorts below 'a'.
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // Signals are blocked so that filling the box and resetting its index do not emit
    // currentIndexChanged, which would load the steps of the first number.
    const QSignalBlocker block(box);
    box->setUpdatesEnabled(false);
    box->addItems(numbers);
    // Index -1 leaves no template chosen, so the list stays empty until the user picks one.
    box->setCurrentIndex(-1);
    box->setUpdatesEnabled(true);
    return true;
}

bool LoadTemplateProcesses(Tdm &dm, QTreeWidget *list, const QString &templateNo)
{
    QList<TemplateStep> steps;
    if (!LoadTemplateProcesses(dm, templateNo, steps))
        return false;
    // A template without steps counts as a successful read that adds nothing.
    if (steps.isEmpty())
        return true;
    list->setUpdatesEnabled(false);
    for (const TemplateStep &s : std::as_const(steps)) {
        auto *item = new QTreeWidgetItem(list, {s.sqn, s.processId, s.description});
        // The KEYID is kept on column 0 under keyRole, and tickedKeys reads it back from there.
        item->setData(0, ProcessFlowPanel::keyRole, s.keyId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every step starts ticked, so the user only unticks the steps the work order does not
        // need.
        item->setCheckState(0, Qt::Checked);
    }
    list->setUpdatesEnabled(true);
    return true;
}

ProcessFlowPanel::ProcessFlowPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlProcessFlow"));
    buildUi();
}

QString ProcessFlowPanel::helpText()
{
    return QStringLiteral(
        "Click the drop down arrow of Template No. \r\n"
        "Check the process required by the work order to build the item.\r\n"
        "Click OK to complete the selection.\r\n"
        "\r\n"
        "For any further information, please refer to the System Guide in Adobe \r\n"
        "format which you can locate in the Rezudir Ov application folder.");
}

void ProcessFlowPanel::buildUi()
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    lblTitle = new QLabel(QStringLiteral("Process Flow"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    outer->addWidget(lblTitle);

    gbTemplateNo = new QGroupBox(QStringLiteral("Template No"), this);
    gbTemplateNo->setObjectName(QStringLiteral("gbTemplateNo"));
    auto *gbLay = new QHBoxLayout(gbTemplateNo);
    cbTemplateNo = new QComboBox(gbTemplateNo);
    cbTemplateNo->setObjectName(QStringLiteral("cbTemplateNo"));
    cbTemplateNo->setEditable(false);
    gbLay->addWidget(cbTemplateNo);
    outer->addWidget(gbTemplateNo);

    lvProcess = new QTreeWidget(this);
    lvProcess->setObjectName(QStringLiteral("lvProcess"));
    lvProcess->setHeaderLabels(
        {QStringLiteral("Sqn"), QStringLiteral("Process ID"), QStringLiteral("Description")});
    lvProcess->setRootIsDecorated(false);
    lvProcess->setSelectionMode(QAbstractItemView::SingleSelection);
    lvProcess->setAllColumnsShowFocus(true);
    lvProcess->header()->setStretchLastSection(true);
    lvProcess->setColumnWidth(0, 60);
    lvProcess->setColumnWidth(1, 110);
    outer->addWidget(lvProcess, 1);

    const PanelButtons panelButtons = addPanelButtons(this, outer);
    btnOK = panelButtons.ok;
    btnCancel = panelButtons.cancel;
    btnHelp = panelButtons.help;

    connect(cbTemplateNo, &QComboBox::currentIndexChanged, this,
            [this] { cbTemplateNoPropertiesChange(); });
    connect(btnOK, &QPushButton::clicked, this,
            [this] { GridPopup::closeWith(this, PopupResult::Ok); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { GridPopup::closeWith(this, PopupResult::Cancel); });
    connect(btnHelp, &QPushButton::clicked, this, &ProcessFlowPanel::btnHelpClick);
}

void ProcessFlowPanel::clearChoice()
{
    // Clearing the combo would emit currentIndexChanged(-1); blocking it keeps
    // cbTemplateNoPropertiesChange from running during the reset.
    const QSignalBlocker block(cbTemplateNo);
    cbTemplateNo->clear();
    lvProcess->clear();
}

void ProcessFlowPanel::openTemplateChoice(Tdm &dm)
{
    // Only the pointer is kept: the Tdm must stay alive for as long as combo changes can load
    // steps through it.
    m_dm = &dm;
    clearChoice();
    gbTemplateNo->show();
    m_checkBoxes = true;
    LoadTemplateNumbers(dm, cbTemplateNo);
}

void ProcessFlowPanel::cbTemplateNoPropertiesChange()
{
    lvProcess->clear();
    // Nothing is loaded before openTemplateChoice has supplied a Tdm, while in flow choice, or
    // while no template is chosen; the list stays cleared in each of these cases.
    if (!m_dm || !m_checkBoxes || cbTemplateNo->currentIndex() < 0)
        return;
    LoadTemplateProcesses(*m_dm, lvProcess, cbTemplateNo->currentText());
}

void ProcessFlowPanel::openFlowChoice(Dataset *flow)
{
    clearChoice();
    gbTemplateNo->hide();
    m_checkBoxes = false;
    // A null or inactive flow dataset leaves the list empty.
    if (!flow || !flow->isActive())
        return;
    // All rows are fetched first, and the loop then walks rows 0 to recordCount()-1 in order.
    flow->fetchAll();
    lvProcess->setUpdatesEnabled(false);
    for (int row = 0; row < flow->recordCount(); ++row) {
        // A null sequence shows as empty; any other is shown as a whole number, so 10.0 becomes
        // "10".
        const QVariant sqn = flow->valueAt(row, QStringLiteral("PROCESSSQN"));
        auto *item
            = new QTreeWidgetItem(lvProcess,
                                  {sqn.isNull() ? QString() : QString::number(sqn.toLongLong()),
                                   flow->valueAt(row, QStringLiteral("PROCESSID")).toString(),
                                   flow->valueAt(row, QStringLiteral("DESCRIPTION")).toString()});
        // The check flag is removed and no check state is set, so these entries carry no check box
        // and tickedKeys returns an empty list in flow choice.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    lvProcess->setUpdatesEnabled(true);
}

QString ProcessFlowPanel::templateNo() const
{
    // Index -1, no template chosen, gives an empty text rather than any leftover combo text.
    return cbTemplateNo->currentIndex() < 0 ? QString() : cbTemplateNo->currentText();
}

int ProcessFlowPanel::entryCount() const
{
    return lvProcess->topLevelItemCount();
}

QTreeWidgetItem *ProcessFlowPanel::entry(int i) const
{
    return lvProcess->topLevelItem(i);
}

void ProcessFlowPanel::setTicked(int i, bool ticked)
{
    // An index out of range gives a null item and is ignored.
    if (QTreeWidgetItem *item = entry(i))
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

QList<qint64> ProcessFlowPanel::tickedKeys() const
{
    QList<qint64> keys;
    for (int i = 0; i < entryCount(); ++i) {
        QTreeWidgetItem *item = entry(i);
        // Entries that have no check state never count as checked, so only template-choice entries
        // the user left ticked contribute a KEYID.
        if (item->checkState(0) == Qt::Checked)
            keys << item->data(0, keyRole).toLongLong();
    }
    return keys;
}

QTreeWidgetItem *ProcessFlowPanel::selectedEntry() const
{
    const QList<QTreeWidgetItem *> selected = lvProcess->selectedItems();
    // The list allows a single selection only, so this yields at most one entry.
    return selected.isEmpty() ? nullptr : selected.first();
}

void ProcessFlowPanel::selectEntry(int i)
{
    // The old selection is cleared first; for an index out of range, nothing is selected
    // afterwards.
    lvProcess->clearSelection();
    if (QTreeWidgetItem *item = entry(i)) {
        item->setSelected(true);
        lvProcess->setCurrentItem(item);
    }
}

void ProcessFlowPanel::btnHelpClick()
{
    prompter().information(helpText());
}

} // namespace kx
