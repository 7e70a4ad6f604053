/*
 * Shows one standard list as a stack of cards, either as its editor or as a record picker. The
 * constructor builds a card view for each entry of stdLists() into a stacked widget. setUp()
 * claims the list's dataset, loads and opens it, brings the matching view forward, attaches the
 * item checks and, for a picker, collapses the cards and shows the OK and Cancel panel; execute()
 * runs setUp() and then the modal loop. Every way of closing goes through done(), which runs
 * FormClose() once and keeps the window open when it refuses.
 */
#include "masters/tfrmstdlist.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "masters/cardview.h"
#include "masters/stdlists.h"
#include "data/fbclient.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

namespace kx {

TfrmStdList::TfrmStdList(
    QWidget *owner, qint64 locateKey, const QString &mode, const QString &caption, int listCode)
    : QDialog(owner)
    , m_locateKey(locateKey)
    , m_mode(mode)
    , m_caption(caption)
    , m_listCode(listCode)
{
    setObjectName(QStringLiteral("frmStdList"));
    setWindowTitle(QStringLiteral("Standard List"));
    buildUi();
}

TfrmStdList::~TfrmStdList()
{
    // Views let go of the shared datasets before they are destroyed; the claim is returned only if
    // the dataset still exists, as m_claimed is a QPointer.
    for (CardView *v : std::as_const(m_views))
        v->setDataset(nullptr);
    if (m_claimed)
        m_claimed->release(this);
}

QString TfrmStdList::bannerText() const
{
    return QStringLiteral("Kx Standard List - changes to a card are stored when you move to "
                          "another card or press Post");
}

void TfrmStdList::buildUi()
{
    resize(880, 620);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 0);
    m_stack = new QStackedWidget(this);
    // All eight views are built up front, keyed by their component names; setUp() shows just one.
    for (const StdListInfo &info : stdLists()) {
        auto *view = new CardView(stdListCards(info.listCode), m_stack);
        m_views.insert(info.cardView, view);
        m_stack->addWidget(view);
    }
    lay->addWidget(m_stack, 1);

    pnModal = new QWidget(this);
    pnModal->setObjectName(QStringLiteral("pnModal"));
    auto *buttons = new QHBoxLayout(pnModal);
    buttons->setContentsMargins(0, 4, 0, 4);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), pnModal);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Confirm Selection"));
    btnOK->setStatusTip(QStringLiteral("Confirm Selection"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnModal);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Ignore Selection"));
    btnCancel->setStatusTip(QStringLiteral("Ignore Selection"));
    // Not auto-default, so Enter pressed in a card cell does not press OK.
    for (QPushButton *b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    connect(btnOK, &QPushButton::clicked, this, &TfrmStdList::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmStdList::btnCancelClick);
    lay->addWidget(pnModal);
    // Hidden until setUp() knows whether this is a picker.
    pnModal->hide();

    sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    m_banner = new QLabel(bannerText(), sbStatus);
    sbStatus->addWidget(m_banner, 1);
    lay->addWidget(sbStatus);
}

Dataset *TfrmStdList::listDataset() const
{
    Tdm *dm = Tdm::instance();
    if (!dm)
        return nullptr;
    // Only the company code uses dtCompany; every other code, unknown ones too, uses dtStdList.
    return m_listCode == ListCode::Company ? dm->dtCompany : dm->dtStdList;
}

void TfrmStdList::setUp()
{
    Tdm *dm = Tdm::instance();
    // The list's dataset belongs to this window while it is open.
    m_claimed = listDataset();
    if (m_claimed)
        m_claimed->claim(this);
    // Both datasets are closed whatever the list, after the claim, so neither shows rows from an
    // earlier use.
    dm->dtStdList->close();
    dm->dtCompany->close();
    setWindowTitle(QStringLiteral("Standard List") + QStringLiteral(" - ") + m_caption);
    m_pickerMode = !m_mode.isEmpty();

    const StdListInfo *info = stdListInfo(m_listCode);
    // For an unknown code m_current stays null and FormClose() skips the dataset steps.
    if (!info)
        return;
    m_current = m_views.value(info->cardView);
    m_stack->setCurrentWidget(m_current);
    Dataset *ds = listDataset();
    m_current->setDataset(ds);
    try {
        if (m_listCode == ListCode::Company) {
            if (!ds->isActive())
                ds->open();
        } else {
            // Statements of another list must never show under this list's cards.
            ds->clearStatements();
            LoadDataSetStatements(*dm, ds, info->definition);
            // An empty select statement after loading means the definition was not found; the
            // dataset then stays closed.
            if (ds->selectSql().trimmed().isEmpty()) {
                prompter().error(missingDefinitionMessage(info->definition));
            } else {
                ds->setParam(QStringLiteral("FKEYFOLDER"), 1);
                ds->setParam(QStringLiteral("TKEYFOLDER"), 1);
                ds->open();
                // Only a positive key is located; the picker passes 0.
                if (m_locateKey > 0)
                    ds->locate(QStringLiteral("KEYID"), m_locateKey);
            }
        }
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }

    if (m_listCode == ListCode::Item) {
        // Item list only: a blank item code is refused while typing, e.g. "   " trims to empty and
        // gives the message; an empty return accepts.
        m_current->cellCheck = [](const QString &field, const QString &text) {
            return field.compare(QLatin1String("ITEMCODE"), Qt::CaseInsensitive) == 0
                    && text.trimmed().isEmpty()
                ? blankItemCodeMessage()
                : QString();
        };
        // The same test on the stored value when a card is posted.
        m_current->postCheck = [](Dataset &d) {
            return d.value(QStringLiteral("ITEMCODE")).toString().trimmed().isEmpty()
                ? blankItemCodeMessage()
                : QString();
        };
    }

    if (m_pickerMode) {
        // A picker starts with every card collapsed to its header row.
        m_current->collapseAll();
        pnModal->show();
    } else {
        pnModal->hide();
    }
}

int TfrmStdList::execute()
{
    setUp();
    return exec();
}

void TfrmStdList::btnOKClick()
{
    done(QDialog::Accepted);
}

void TfrmStdList::btnCancelClick()
{
    done(QDialog::Rejected);
}

bool TfrmStdList::FormClose(int result)
{
    Tdm *dm = Tdm::instance();
    if (m_current && m_current->dataset()) {
        Dataset *ds = m_current->dataset();
        // A picker closing with OK stores the chosen card: the open editor is committed before
        // posting so its text is included. Either failing returns false and keeps the window open.
        if (m_pickerMode && result == QDialog::Accepted) {
            // The chosen card is stored first; a refused card keeps the picker open.
            if (!m_current->commitEditor() || !m_current->postPending())
                return false;
        } else {
            // Any other close drops the editor's text; only a picker also cancels the row's
            // pending changes.
            m_current->cancelEditor();
            if (m_pickerMode)
                ds->cancel();
        }
    }
    // A picker leaves dtStdList open on the chosen record for RecordPicker to read; the editor
    // closes it. dtCompany is closed in both cases.
    if (!m_pickerMode)
        dm->dtStdList->close();
    if (dm->dtCompany->isActive())
        dm->dtCompany->close();
    return true;
}

void TfrmStdList::done(int r)
{
    // FormClose() runs once; after it has agreed, later calls go straight to QDialog::done.
    if (!m_closed) {
        if (!FormClose(r))
            return;
        m_closed = true;
    }
    QDialog::done(r);
}

bool TfrmStdList::event(QEvent *e)
{
    // Child widgets' status tips, such as the OK and Cancel hints, show in the banner label; an
    // empty tip puts the banner text back.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        m_banner->setText(tip.isEmpty() ? bannerText() : tip);
        return true;
    }
    return QDialog::event(e);
}

} // namespace kx
