/*
 * Builds the navigator bar: one auto-raised tool button per NavigatorButton, labelled with a glyph
 * and given its hint as tooltip and status tip. Clicks are handed to the owning GridView, and
 * updateButtons asks that view which buttons are enabled.
 */
#include "shell/grid/gridnavigator.h"

#include "shell/grid/gridstyles.h"
#include "shell/grid/gridview.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace kx {

namespace {
// kGlyphs and m_buttons are both indexed by int(b), so this list, the glyph list and the enum
// values must keep the same order, with First at 0.
const NavigatorButton kButtons[] = {
    NavigatorButton::First, NavigatorButton::Prior,  NavigatorButton::Next,
    NavigatorButton::Last,  NavigatorButton::Insert, NavigatorButton::Delete,
    NavigatorButton::Post,  NavigatorButton::Cancel,
};
const char *kGlyphs[]
    = {"|\u25C0", "\u25C0", "\u25B6", "\u25B6|", "+", "\u2212", "\u2714", "\u2716"};
} // namespace

QString GridNavigator::hint(NavigatorButton b)
{
    switch (b) {
    case NavigatorButton::First:
        return QStringLiteral("First record");
    case NavigatorButton::Prior:
        return QStringLiteral("Prior record");
    case NavigatorButton::Next:
        return QStringLiteral("Next record");
    case NavigatorButton::Last:
        return QStringLiteral("Last record");
    case NavigatorButton::Insert:
        return QStringLiteral("Insert record");
    case NavigatorButton::Delete:
        return QStringLiteral("Delete record");
    case NavigatorButton::Post:
        return QStringLiteral("Post edit");
    case NavigatorButton::Cancel:
        return QStringLiteral("Cancel edit");
    }
    // Reached only for a value outside the named buttons; it gives an empty hint.
    return QString();
}

GridNavigator::GridNavigator(GridView *view)
    : QWidget(view)
    , m_view(view)
{
    setObjectName(view->objectName() + QStringLiteral("Navigator"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    for (NavigatorButton b : kButtons) {
        auto *btn = new QToolButton(this);
        btn->setText(QString::fromUtf8(kGlyphs[int(b)]));
        btn->setToolTip(hint(b));
        btn->setStatusTip(hint(b));
        btn->setAutoRaise(true);
        btn->setFixedSize(26, 22);
        // b is captured by value, so each button reports its own kind when clicked.
        connect(btn, &QToolButton::clicked, this, [this, b] { m_view->navigatorClick(b); });
        layout->addWidget(btn);
        m_buttons << btn;
    }
    layout->addStretch();
    setAutoFillBackground(true);
    QPalette p = palette();
    // The bar's background takes the grid style's content colour; autoFillBackground makes that
    // palette colour actually painted.
    p.setColor(QPalette::Window, gridStyle().content);
    setPalette(p);
}

QToolButton *GridNavigator::button(NavigatorButton b) const
{
    // value() gives nullptr for an index outside the list.
    return m_buttons.value(int(b));
}

void GridNavigator::updateButtons()
{
    // Indexes m_buttons directly by int(b), which relies on the constructor having appended the
    // buttons in enum order.
    for (NavigatorButton b : kButtons)
        m_buttons[int(b)]->setEnabled(m_view->isNavigatorButtonEnabled(b));
}

} // namespace kx
