#pragma once

#include "data/productionqueries.h"

#include <QFrame>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

class Dataset;
class Tdm;

// Fills a combo box with the template numbers of every folder (LoadTemplateNumbers), in one
// update; the box keeps its items sorted. False when the read failed (shown).
bool LoadTemplateNumbers(Tdm &dm, QComboBox *box);
// Fills a list with the steps of a template (LoadTemplateProcesses) in one update: caption
// "Sqn", then "Process ID" and "Description", the template row's KEYID kept with the entry
// (ProcessFlowPanel::keyRole); every entry with its check box ticked.
bool LoadTemplateProcesses(Tdm &dm, QTreeWidget *list, const QString &templateNo);

// The template choice panel (pnlProcessFlow) of the popup-panel form. It serves two choices of
// the work-order editor:
//  - the template choice ("Template No" shown, entries with check boxes): the steps of the
//    chosen template, to be copied into the work order;
//  - the flow choice of a material row (template group hidden, no check boxes): the work
//    order's own flow rows, one of which the material is tied to.
// OK and Cancel close the popup that shows it; what happens then is the opener's business.
class ProcessFlowPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ProcessFlowPanel(QWidget *parent = nullptr);

    // The entry's hidden value: the template row's KEYID (template choice).
    static constexpr int keyRole = Qt::UserRole + 1;

    QLabel *lblTitle;
    QGroupBox *gbTemplateNo;
    QComboBox *cbTemplateNo;
    QTreeWidget *lvProcess;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    static QString helpText();

    // The template choice opens: combo and list emptied, template group shown, check boxes on,
    // the combo filled with the template numbers.
    void openTemplateChoice(Tdm &dm);
    // A template was chosen: the list shows its steps, all ticked.
    void cbTemplateNoPropertiesChange();
    // The flow choice opens: combo and list emptied, template group hidden, no check boxes,
    // one entry per row of flow, first to last: "Sqn" as a whole number, "Process ID",
    // "Description".
    void openFlowChoice(Dataset *flow);

    bool checkBoxes() const { return m_checkBoxes; }
    QString templateNo() const; // the combo's text, empty when none was chosen
    int entryCount() const;
    QTreeWidgetItem *entry(int i) const;
    void setTicked(int i, bool ticked);
    // KEYIDs of the ticked entries, in list order.
    QList<qint64> tickedKeys() const;
    // The selected entry (flow choice), or nullptr.
    QTreeWidgetItem *selectedEntry() const;
    void selectEntry(int i);

    void btnHelpClick();
    QSize sizeHint() const override { return QSize(420, 320); }

private:
    void buildUi();
    void clearChoice();

    Tdm *m_dm = nullptr;
    bool m_checkBoxes = true;
};

} // namespace kx
