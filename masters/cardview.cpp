/*
 * Implements the card view: the constructor builds a navigator toolbar from the declaration with a
 * CardArea below it, and setDataset wires the dataset's signals so that the area resets, inserts
 * or removes cards, repaints and closes its editor. Moving to another record, inserting and
 * posting share one order of steps. First the in-place editor is committed, then pending changes
 * are posted after postCheck, and only then is the dataset changed. Caught exceptions and refusals
 * are shown through prompter() and make the step return or stop. updateNavigator recomputes which
 * buttons are enabled after each navigator click and each dataset reset or state change.
 */
#include "masters/cardview.h"

#include "data/dataset.h"
#include "data/prompter.h"
#include "masters/cardarea.h"
#include "data/fbclient.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kx {

namespace {

struct ButtonInfo
{
    CardNavButton button;
    const char *text;
    const char *name;
};

// The order of this table fixes the order of the toolbar actions, whatever order the declaration
// lists them in; the texts are UTF-8 glyphs decoded with fromUtf8.
const ButtonInfo kButtons[] = {
    {CardNavButton::First, "|\u25C0", "First"},  {CardNavButton::Prior, "\u25C0", "Prior"},
    {CardNavButton::Next, "\u25B6", "Next"},     {CardNavButton::Last, "\u25B6|", "Last"},
    {CardNavButton::Insert, "+", "Insert"},      {CardNavButton::Post, "\u2714", "Post"},
    {CardNavButton::Cancel, "\u2716", "Cancel"},
};

} // namespace

// Falls through to an empty string for a value outside the listed enumerators.
QString CardView::buttonHint(CardNavButton b)
{
    switch (b) {
    case CardNavButton::First:
        return tr("First record");
    case CardNavButton::Prior:
        return tr("Prior record");
    case CardNavButton::Next:
        return tr("Next record");
    case CardNavButton::Last:
        return tr("Last record");
    case CardNavButton::Insert:
        return tr("Insert record");
    case CardNavButton::Post:
        return tr("Post edit");
    case CardNavButton::Cancel:
        return tr("Cancel edit");
    }
    return QString();
}

CardView::CardView(const CardViewDecl &decl, QWidget *parent)
    : QWidget(parent)
    , m_decl(decl)
{
    setObjectName(decl.name);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    m_nav = new QToolBar(this);
    m_nav->setObjectName(decl.name + QStringLiteral("Navigator"));
    m_nav->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ButtonInfo &info : kButtons) {
        // Buttons the declaration does not list get no action and no entry in m_buttons, so
        // navigatorButton returns nullptr for them.
        if (!decl.navigator.contains(info.button))
            continue;
        QAction *a = m_nav->addAction(QString::fromUtf8(info.text));
        a->setToolTip(buttonHint(info.button));
        a->setStatusTip(buttonHint(info.button));
        const CardNavButton b = info.button;
        // The button is captured by value so each action's lambda reports its own button.
        connect(a, &QAction::triggered, this, [this, b] { navigatorClick(b); });
        auto *btn = qobject_cast<QToolButton *>(m_nav->widgetForAction(a));
        // Object names such as "navFirst" come from the table's name column.
        btn->setObjectName(QStringLiteral("nav") + QString::fromLatin1(info.name));
        btn->setMinimumWidth(30);
        m_buttons.insert(int(b), btn);
    }
    lay->addWidget(m_nav);
    m_area = new CardArea(this);
    m_area->setObjectName(decl.name + QStringLiteral("Cards"));
    lay->addWidget(m_area, 1);
    // Giving focus to the view gives it to the card area, where the keyboard handling lives.
    setFocusProxy(m_area);
    // Not yet bound, so every listed button starts disabled.
    updateNavigator();
}

CardView::~CardView()
{
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
}

void CardView::setDataset(Dataset *ds)
{
    // Rebinding, or unbinding with nullptr, first drops the old dataset's connections so its
    // signals no longer reach this view.
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    m_conns.clear();
    m_ds = ds;
    if (ds) {
        m_conns << connect(ds, &Dataset::modelReset, this, [this] {
            m_area->resetCards();
            updateNavigator();
        });
        m_conns << connect(ds, &Dataset::rowsInserted, this,
                           [this](int first, int last) { m_area->insertCards(first, last); });
        m_conns << connect(ds, &Dataset::rowsRemoved, this,
                           [this](int first, int last) { m_area->removeCards(first, last); });
        // Cached pictures may show the old values, so the cache is emptied before the repaint.
        m_conns << connect(ds, &Dataset::rowValuesChanged, this, [this] {
            m_area->invalidatePictures();
            m_area->viewport()->update();
        });
        m_conns << connect(ds, &Dataset::currentRowChanged, this, [this](int row) {
            // The editor belongs to the previous current card, so it is closed without committing;
            // commits happen earlier, in moveTo.
            m_area->closeEditor();
            m_area->ensureCurrentVisible();
            m_area->viewport()->update();
            updateNavigator();
            emit currentRecordChanged(row);
        });
        m_conns << connect(ds, &Dataset::stateChanged, this, [this](Dataset::State s) {
            // An inactive dataset has no cards (cardCount is 0), so the layout is rebuilt.
            // Returning to Browse after a post or cancel only needs a repaint.
            if (s == Dataset::State::Inactive)
                m_area->resetCards();
            else if (s == Dataset::State::Browse)
                m_area->viewport()->update();
            updateNavigator();
        });
    }
    // Runs even when ds is nullptr, so the cards of a previous dataset disappear.
    m_area->resetCards();
    updateNavigator();
}

int CardView::cardCount() const
{
    return m_ds && m_ds->isActive() ? m_ds->recordCount() : 0;
}

bool CardView::isExpanded(int record) const
{
    return m_area->isExpanded(record);
}

void CardView::setExpanded(int record, bool expanded)
{
    m_area->setExpanded(record, expanded);
}

void CardView::collapseAll()
{
    m_area->setAllExpanded(false);
}

void CardView::expandAll()
{
    m_area->setAllExpanded(true);
}

QString CardView::cellText(int record, const QString &field) const
{
    return m_area->cellText(record, m_area->rowOfField(field));
}

QStringList CardView::rowCaptions() const
{
    QStringList out;
    for (int r = 0; r < m_area->rowCount(); ++r)
        out << m_area->rowDecl(r).shownCaption();
    return out;
}

QRect CardView::cardRect(int record) const
{
    return m_area->cardRect(record);
}

int CardView::currentRecord() const
{
    return m_ds && m_ds->isActive() ? m_ds->currentRow() : -1;
}

bool CardView::setCurrentRecord(int record)
{
    return moveTo(record);
}

bool CardView::moveTo(int record)
{
    // An out-of-range target changes nothing; for example, Prior on record 0 calls moveTo(-1) and
    // gets false.
    if (!m_ds || !m_ds->isActive() || record < 0 || record >= m_ds->recordCount())
        return false;
    // Staying on the current record neither commits nor posts.
    if (record == m_ds->currentRow())
        return true;
    // If the editor's value or the post is refused, the message has already been shown and the
    // current record stays.
    if (!m_area->commitEditor() || !postPending())
        return false;
    try {
        m_ds->setCurrentRow(record);
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
    return true;
}

bool CardView::editCell(const QString &field)
{
    // A refused value keeps the user in the old cell instead of opening the new one.
    if (!m_area->commitEditor())
        return false;
    return m_area->openEditor(m_area->rowOfField(field));
}

QWidget *CardView::activeEditor() const
{
    return m_area->editor();
}

QString CardView::editingField() const
{
    const int row = m_area->editorRow();
    // Empty when no editor is open.
    return row >= 0 ? m_area->rowDecl(row).field : QString();
}

bool CardView::commitEditor()
{
    return m_area->commitEditor();
}

void CardView::cancelEditor()
{
    m_area->closeEditor();
}

bool CardView::postPending()
{
    // Nothing to post when unbound or not editing counts as success.
    if (!m_ds || !m_ds->isEditing())
        return true;
    // A non-empty text from postCheck refuses the post before the database is asked.
    if (postCheck) {
        const QString refusal = postCheck(*m_ds);
        if (!refusal.isEmpty()) {
            prompter().error(refusal);
            return false;
        }
    }
    try {
        m_ds->post();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
    return true;
}

QAbstractButton *CardView::navigatorButton(CardNavButton b) const
{
    return m_buttons.value(int(b), nullptr);
}

void CardView::navigatorClick(CardNavButton b)
{
    // Clicks on an unbound or inactive dataset are ignored, and the navigator is not refreshed.
    if (!m_ds || !m_ds->isActive())
        return;
    switch (b) {
    case CardNavButton::First:
        moveTo(0);
        break;
    case CardNavButton::Prior:
        moveTo(currentRecord() - 1);
        break;
    case CardNavButton::Next:
        moveTo(currentRecord() + 1);
        break;
    case CardNavButton::Last:
        // Fetches all records first, so Last reaches the true last record and not just the last
        // one fetched; the count is read afterwards.
        m_ds->fetchAll();
        moveTo(m_ds->recordCount() - 1);
        break;
    case CardNavButton::Insert:
        if (!m_area->commitEditor() || !postPending())
            break;
        try {
            m_ds->insert();
        } catch (const std::exception &e) {
            prompter().error(errorText(e));
            break;
        }
        // The new record is expanded, and its editor opens on the first editable row after the
        // header (row 0 is skipped). Nothing is opened when no such row exists.
        m_area->setExpanded(currentRecord(), true);
        for (int r = 0; r < m_area->rowCount(); ++r)
            if (r > 0 && m_area->rowEditable(r)) {
                m_area->openEditor(r);
                break;
            }
        break;
    case CardNavButton::Post:
        // Posts only if the editor's value was accepted.
        if (m_area->commitEditor())
            postPending();
        break;
    case CardNavButton::Cancel:
        // The editor is closed first, so its uncommitted text is dropped along with the record's
        // changes.
        m_area->closeEditor();
        m_ds->cancel();
        break;
    }
    // Runs after every branch, including the ones that stopped on a failure.
    updateNavigator();
}

void CardView::updateNavigator()
{
    const bool active = m_ds && m_ds->isActive();
    const bool editing = active && m_ds->isEditing();
    const int cur = currentRecord();
    const int count = active ? m_ds->recordCount() : 0;
    auto enable = [this](CardNavButton b, bool on) {
        if (QAbstractButton *btn = navigatorButton(b))
            btn->setEnabled(on);
    };
    // First and Prior need a record before the current one. Next and Last are also enabled while
    // more can be fetched; for example, record 9 of 10 with more to fetch leaves them on.
    enable(CardNavButton::First, active && cur > 0);
    enable(CardNavButton::Prior, active && cur > 0);
    enable(CardNavButton::Next, active && (cur < count - 1 || m_ds->canFetchMore()));
    enable(CardNavButton::Last, active && (cur < count - 1 || m_ds->canFetchMore()));
    enable(CardNavButton::Insert, active && m_ds->canInsert());
    // Post and Cancel are enabled only while the dataset is editing.
    enable(CardNavButton::Post, editing);
    enable(CardNavButton::Cancel, editing);
}

bool CardView::loadPicture(const QString &field)
{
    // Needs an active dataset that has the field and a current record.
    if (!m_ds || !m_ds->isActive() || !m_ds->hasField(field) || currentRecord() < 0)
        return false;
    const QString path
        = prompter().openFile(tr("Load Picture"), QStringLiteral("JPEG Image|*.jpg;*.jpeg"));
    // An empty path means the dialog was dismissed, which is not an error.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter().error(tr("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Decoding only validates the file as a JPEG; the raw file bytes are what gets stored.
    if (QImage::fromData(bytes, "JPEG").isNull()) {
        prompter().error(tr("%1 is not a JPEG picture.").arg(path));
        return false;
    }
    try {
        m_ds->setValue(field, bytes);
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
    return true;
}

void CardView::clearPicture(const QString &field)
{
    if (!m_ds || !m_ds->isActive() || currentRecord() < 0)
        return;
    try {
        // A null QVariant empties the picture field of the current record.
        m_ds->setValue(field, QVariant());
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

void CardView::openHyperlink(int record, const QString &field)
{
    QString address;
    // While this field of the current record is being edited, its live uncommitted text is used
    // (when the editor is a QLineEdit). Otherwise the displayed cell text is used.
    if (m_area->editor() && record == currentRecord() && editingField() == field) {
        if (auto *le = qobject_cast<QLineEdit *>(m_area->editor()))
            address = le->text().trimmed();
    } else {
        address = cellText(record, field).trimmed();
    }
    // Empty addresses are skipped. fromUserInput adds a scheme to a bare host name before it is
    // opened.
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

} // namespace kx
