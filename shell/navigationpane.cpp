/*
 * Builds a side pane from a stacked widget with two pages, a scrolling menu of collapsible groups
 * and an about page, switched by two checkable buttons below it. Each NavigationGroup has a header
 * button that toggles a body of item buttons. Every item carries an integer "tag" property, and
 * its click is re-emitted by the group and forwarded by the pane as itemClicked(tag). Lookups by
 * tag scan groups in insertion order and return the first match, so with duplicate tags the
 * earlier item wins. All styling comes from one style sheet keyed on object names and the navItem
 * property.
 */
#include "shell/navigationpane.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// The selectors match the object names and the navItem property set below.
const char *kPaneStyle
    = "#nbMain, #navMenuPage, #navAboutPage { background: #eaf2fb; }"
      "QToolButton#navGroupHeader { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
      "  stop:0 #2f6db5, stop:1 #1d4f8f); color: white; font-weight: bold; border: none;"
      "  padding: 6px 8px; text-align: left; }"
      "QToolButton#navGroupHeader:hover { background: #3a7fcf; }"
      "QToolButton[navItem=\"true\"] { background: transparent; border: none; color: #12325c;"
      "  padding: 4px 10px; text-align: left; }"
      "QToolButton[navItem=\"true\"]:hover { background: #cfe2f7; border-radius: 3px; }"
      "QToolButton#navPageButton { background: #dbe8f6; border: 1px solid #a9c3e2;"
      "  padding: 6px; font-weight: bold; color: #12325c; }"
      "QToolButton#navPageButton:checked { background: #ffd66b; }";

} // namespace

NavigationGroup::NavigationGroup(const QString &caption, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
{
    auto *layout = new QVBoxLayout(this);
    // The 4-pixel bottom margin separates one group from the next.
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("navGroupHeader"));
    m_header->setText(caption);
    m_header->setToolTip(hint);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setCursor(Qt::PointingHandCursor);
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    layout->addWidget(m_header);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(4, 2, 4, 2);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_body);
}

void NavigationGroup::setExpanded(bool on)
{
    // Returns early without a signal when nothing changes, so addGroup asking for the current
    // state emits nothing.
    if (m_expanded == on)
        return;
    m_expanded = on;
    m_body->setVisible(on);
    m_header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    emit expandedChanged(on);
}

QToolButton *
NavigationGroup::addItem(const QString &caption, int tag, const QString &hint, const QIcon &icon)
{
    auto *b = new QToolButton(m_body);
    // The object name includes the tag, as in navItem12. The "tag" property is what item() and
    // groupOfItem() compare.
    b->setObjectName(QStringLiteral("navItem%1").arg(tag));
    b->setProperty("navItem", true);
    b->setProperty("tag", tag);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setCursor(Qt::PointingHandCursor);
    // The tag is captured by value, so each button reports its own tag.
    connect(b, &QToolButton::clicked, this, [this, tag] { emit itemClicked(tag); });
    m_bodyLayout->addWidget(b);
    m_items << b;
    return b;
}

NavigationPane::NavigationPane(QWidget *parent)
    : QWidget(parent)
{
    // Needed for a plain QWidget to paint the style sheet background; the two pages set it too.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kPaneStyle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    auto *scroll = new QScrollArea(m_pages);
    // A resizable scroll widget keeps the menu page as wide as the viewport.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_menu = new QWidget(scroll);
    m_menu->setObjectName(QStringLiteral("navMenuPage"));
    m_menu->setAttribute(Qt::WA_StyledBackground);
    m_menuLayout = new QVBoxLayout(m_menu);
    m_menuLayout->setContentsMargins(0, 0, 0, 0);
    m_menuLayout->setSpacing(2);
    // The trailing stretch keeps the groups packed at the top; addGroup inserts before it.
    m_menuLayout->addStretch(1);
    scroll->setWidget(m_menu);
    m_pages->addWidget(scroll);

    m_about = new QWidget(m_pages);
    m_about->setObjectName(QStringLiteral("navAboutPage"));
    m_about->setAttribute(Qt::WA_StyledBackground);
    // The about page gets an empty layout here; nothing is added to it in this code.
    new QVBoxLayout(m_about);
    m_pages->addWidget(m_about);

    // The page buttons go into the outer layout below the stacked widget; page 0 is the menu and
    // page 1 the about page.
    const auto pageButton = [this, layout](const QString &caption, int page) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("navPageButton"));
        b->setText(caption);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, page] { setCurrentPage(page); });
        layout->addWidget(b);
        return b;
    };
    m_menuButton = pageButton(QStringLiteral("Kx Menu"), 0);
    m_aboutButton = pageButton(QStringLiteral("About Us"), 1);
    // Starts on the menu with exactly one button checked.
    setCurrentPage(0);
}

QStringList NavigationPane::pageCaptions() const
{
    return {m_menuButton->text(), m_aboutButton->text()};
}

NavigationGroup *
NavigationPane::addGroup(const QString &caption, const QString &hint, bool expanded)
{
    auto *g = new NavigationGroup(caption, hint, m_menu);
    g->setExpanded(expanded);
    // count() - 1 is the stretch's slot, so with two groups present (count 3) the new group goes
    // at index 2, just above the stretch.
    m_menuLayout->insertWidget(m_menuLayout->count() - 1, g);
    // Signal-to-signal forwarding: an item click reaches the pane's listeners with its tag
    // unchanged.
    connect(g, &NavigationGroup::itemClicked, this, &NavigationPane::itemClicked);
    m_groups << g;
    return g;
}

QToolButton *NavigationPane::item(int tag) const
{
    for (NavigationGroup *g : m_groups)
        for (QToolButton *b : g->items())
            if (b->property("tag").toInt() == tag)
                return b;
    return nullptr;
}

NavigationGroup *NavigationPane::groupOfItem(int tag) const
{
    for (NavigationGroup *g : m_groups)
        for (QToolButton *b : g->items())
            if (b->property("tag").toInt() == tag)
                return g;
    return nullptr;
}

QString NavigationPane::itemCaption(int tag) const
{
    QToolButton *b = item(tag);
    return b ? b->text() : QString();
}

void NavigationPane::setItemVisible(int tag, bool visible)
{
    if (QToolButton *b = item(tag))
        b->setVisible(visible);
}

bool NavigationPane::isItemVisible(int tag) const
{
    QToolButton *b = item(tag);
    // isHidden reads the item's own flag, so an item inside a collapsed group still counts as
    // visible.
    return b && !b->isHidden();
}

void NavigationPane::setCurrentPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Checks the two buttons by hand rather than with a button group. Clicking the already checked
    // "Kx Menu" toggles it off, then this call checks it again.
    m_menuButton->setChecked(page == 0);
    m_aboutButton->setChecked(page == 1);
}

int NavigationPane::currentPage() const
{
    return m_pages->currentIndex();
}

void NavigationPane::clickItem(int tag)
{
    // Emits only for a tag that exists, even when that item is hidden.
    if (item(tag))
        emit itemClicked(tag);
}

} // namespace kx
