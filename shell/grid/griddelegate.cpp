/*
 * Paints, edits and handles clicks for the cells of a grid view's tree. paint builds a
 * GridCellDraw with the style's colours and lets the view's drawCell change the cell or paint it
 * itself. Otherwise it draws the background, grid lines, an optional button, an icon, elided text
 * and a dotted focus frame, while group footer rows take a shorter path. The editor methods pick a
 * widget for each EditorKind, load it from the edit role and write back only a value that parsed
 * and differs from the old one, reporting database and other exceptions through the view.
 * editorEvent turns left-button releases on action cells or inside a shown button into
 * clickCellButton.
 */
#include "shell/grid/griddelegate.h"

#include "data/fbclient.h"
#include "data/numbertext.h"
#include "data/formatstring.h"
#include "shell/grid/gridroles.h"
#include "shell/grid/gridstyles.h"
#include "shell/grid/gridtree.h"
#include "shell/grid/gridview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

namespace kx {

namespace {

constexpr int kButtonWidth = 17;

} // namespace

GridDelegate::GridDelegate(GridView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{ }

// Example: a cell spanning x 100 to 199 and y 0 to 19 gives a button at x 183, 16 wide, y 1, 18
// high, leaving the cell's right and bottom edge pixels for the grid lines.
QRect GridDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.right() - kButtonWidth + 1, cell.top() + 1, kButtonWidth - 1,
                 cell.height() - 2);
}

bool GridDelegate::buttonShown(const GridColumn *column, int row) const
{
    // Action cells react to a click anywhere, so they draw no button.
    if (!column || !column->hasButton() || column->editor() == EditorKind::Action)
        return false;
    // Without buttonAlwaysShown the button appears only on the focused row; row -1 never gets one.
    return column->decl().buttonAlwaysShown || (row >= 0 && row == m_view->focusedRow());
}

void GridDelegate::paintFooterCell(QPainter *painter,
                                   const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const GridStyleSheet &st = gridStyle();
    painter->fillRect(option.rect, st.footer);
    painter->setPen(st.gridLines);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QString text = index.data().toString();
    if (text.isEmpty())
        return;
    painter->setPen(st.footerText);
    const QRect r = option.rect.adjusted(3, 0, -3, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(text.section(QLatin1Char('\n'), 0, 0),
                                                    Qt::ElideRight, r.width()));
}

void GridDelegate::paint(QPainter *painter,
                         const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const GridRowKind kind = GridRowKind(index.data(GridRole::RowKind).toInt());
    painter->save();
    if (kind == GridRowKind::GroupFooter) {
        // Group footer rows skip the view's draw callbacks entirely.
        paintFooterCell(painter, option, index);
        painter->restore();
        return;
    }
    const GridStyleSheet &st = gridStyle();
    auto *tree = qobject_cast<const GridTree *>(option.widget);
    // Selection colours stay active while the tree has focus or an editor is open; otherwise the
    // inactive colour is used.
    const bool active = tree && (tree->hasFocus() || tree->isEditing());
    GridCellDraw d;
    d.view = m_view;
    d.column = m_view->columnAt(index.column());
    // The bound model's row, which callbacks use with value(); it is not the row shown in the
    // tree.
    d.row = index.data(GridRole::SourceRow).toInt();
    d.selected = option.state & QStyle::State_Selected;
    d.focusedCell = tree && tree->currentIndex() == index;
    d.text = index.data(Qt::DisplayRole).toString();
    const QVariant align = index.data(Qt::TextAlignmentRole);
    // The model's alignment replaces the default left alignment only when it supplies one.
    if (align.isValid())
        d.alignment = Qt::Alignment(align.toInt());
    // Selected and active gives the selection colours, selected but inactive gives the inactive
    // background with the normal text colour, and anything else gives the content colours.
    d.background = d.selected ? (active ? st.selection : st.inactive) : st.content;
    d.textColor = d.selected && active ? st.selectionText : st.contentText;
    d.painter = painter;
    d.rect = option.rect;
    m_view->drawCell(d);
    // A callback that painted the cell itself ends painting here.
    if (d.handled) {
        painter->restore();
        return;
    }
    const QRect rect = option.rect;
    painter->fillRect(rect, d.background);
    painter->setPen(st.gridLines);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    QRect content = rect.adjusted(3, 0, -3, 0);
    if (buttonShown(d.column, d.row)) {
        const QRect b = buttonRect(rect);
        painter->fillRect(b, QColor(0xe8e8e8));
        painter->setPen(QColor(0x808080));
        painter->drawRect(b.adjusted(0, 0, -1, -1));
        painter->setPen(Qt::black);
        painter->drawText(b, Qt::AlignCenter,
                          d.column->editor() == EditorKind::Popup ? QStringLiteral("\u25BE")
                                                                  : QStringLiteral("\u2026"));
        // The text stops 2 pixels left of the button.
        content.setRight(b.left() - 2);
    }
    if (!d.icon.isNull()) {
        const QPixmap pm = d.icon.pixmap(d.iconSize);
        // Example: a cell centre at x 150 and an icon 20 wide give x 140 when centred, or 120 with
        // iconLeftFromCentre -30.
        const int x = d.iconLeftFromCentre == INT_MIN ? rect.center().x() - d.iconSize.width() / 2
                                                      : rect.center().x() + d.iconLeftFromCentre;
        painter->drawPixmap(x, rect.center().y() - d.iconSize.height() / 2, pm);
    }
    if (!d.text.isEmpty()) {
        QFont f = option.font;
        // The bold flag that callbacks may set is applied to a copy of the option's font.
        f.setBold(d.bold);
        painter->setFont(f);
        painter->setPen(d.textColor);
        painter->drawText(content, int(d.alignment),
                          QFontMetrics(f).elidedText(d.text, Qt::ElideRight, content.width()));
    }
    // The dotted frame marks the current cell only while the tree is active; -2 keeps its right
    // and bottom edges inside the cell.
    if (d.focusedCell && active) {
        QPen pen(st.header);
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(rect.adjusted(0, 0, -2, -2));
    }
    painter->restore();
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics &fm = option.fontMetrics;
    // Text width plus 8 and font height plus 6.
    return QSize(fm.horizontalAdvance(index.data().toString()) + 8, fm.height() + 6);
}

QWidget *GridDelegate::createEditor(QWidget *parent,
                                    const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    GridColumn *col = m_view->columnAt(index.column());
    // No editor opens for columns the view does not let be edited, for rows that are not data
    // rows, or for popup and action cells.
    if (!col || !m_view->canEditCell(col)
        || GridRowKind(index.data(GridRole::RowKind).toInt()) != GridRowKind::Data)
        return nullptr;
    switch (col->editor()) {
    case EditorKind::Date: {
        auto *e = new QDateEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(shortDateFormat());
        return e;
    }
    case EditorKind::DateTime: {
        auto *e = new QDateTimeEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(shortDateTimeFormat());
        return e;
    }
    case EditorKind::FixedList: {
        auto *e = new QComboBox(parent);
        e->addItems(col->decl().items);
        return e;
    }
    case EditorKind::Memo:
        return new QPlainTextEdit(parent);
    case EditorKind::Popup:
    case EditorKind::Action:
        return nullptr;
    // Text, Number and Ellipsis cells all edit in a frameless line edit.
    default: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        return e;
    }
    }
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const GridColumn *col = m_view->columnAt(index.column());
    const QVariant raw = index.data(Qt::EditRole);
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        // A number is shown in editFormat when one is set, otherwise in the default number edit
        // text.
        if (col && col->editor() == EditorKind::Number && !raw.isNull()) {
            const QString &fmt = col->decl().editFormat;
            e->setText(fmt.isEmpty() ? numberEditText(raw.toDouble())
                                     : formatFloat(fmt, raw.toDouble()));
        } else {
            e->setText(raw.toString());
        }
    } else if (auto *dt = qobject_cast<QDateTimeEdit *>(editor)) {
        // QDateEdit derives from QDateTimeEdit, so the narrower type is tested inside. An empty
        // value starts the editor at today or now.
        if (qobject_cast<QDateEdit *>(editor))
            dt->setDate(raw.isNull() ? QDate::currentDate() : raw.toDate());
        else
            dt->setDateTime(raw.isNull() ? QDateTime::currentDateTime() : raw.toDateTime());
    } else if (auto *cb = qobject_cast<QComboBox *>(editor)) {
        // A value that is not among the items leaves the combo with no selection.
        cb->setCurrentIndex(cb->findText(raw.toString()));
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(editor)) {
        m->setPlainText(raw.toString());
    }
}

QVariant GridDelegate::editorValue(QWidget *editor, const GridColumn *column, bool *ok) const
{
    *ok = true;
    // ok goes false for a number that does not parse or an editor of no known type; an empty
    // number becomes null with ok true.
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        if (column && column->editor() == EditorKind::Number) {
            if (e->text().trimmed().isEmpty())
                return QVariant();
            const std::optional<double> v = parseNumberText(e->text());
            *ok = v.has_value();
            return v ? QVariant(*v) : QVariant();
        }
        return e->text();
    }
    if (auto *dt = qobject_cast<QDateTimeEdit *>(editor))
        return qobject_cast<QDateEdit *>(editor) ? QVariant(dt->date()) : QVariant(dt->dateTime());
    if (auto *cb = qobject_cast<QComboBox *>(editor))
        return cb->currentIndex() < 0 ? QVariant() : QVariant(cb->currentText());
    if (auto *m = qobject_cast<QPlainTextEdit *>(editor))
        return m->toPlainText();
    *ok = false;
    return QVariant();
}

void GridDelegate::setModelData(QWidget *editor,
                                QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    bool ok = false;
    const QVariant value = editorValue(editor, m_view->columnAt(index.column()), &ok);
    // An unparsable or unknown editor value is dropped and nothing is written.
    if (!ok)
        return;
    const QVariant old = index.data(Qt::EditRole);
    // Unchanged means both null, or both non-null with the same text; for example an old 5.0 and a
    // new 5.0 both read "5".
    if (value.isNull() == old.isNull() && (value.isNull() || value.toString() == old.toString()))
        return; // unchanged: leave the row in browse state
    // A failed write is reported through the view instead of escaping the delegate.
    try {
        model->setData(index, value, Qt::EditRole);
    } catch (const DbError &e) {
        m_view->reportError(e.message());
    } catch (const std::exception &e) {
        m_view->reportError(errorText(e));
    }
}

void GridDelegate::updateEditorGeometry(QWidget *editor,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QRect r = option.rect;
    const GridColumn *col = m_view->columnAt(index.column());
    // Uses hasButton rather than buttonShown, so the editor stops short of the button area even on
    // rows where no button is drawn.
    if (col && col->hasButton())
        r.setRight(buttonRect(option.rect).left() - 1);
    if (qobject_cast<QPlainTextEdit *>(editor))
        r.setHeight(r.height() * 4);
    editor->setGeometry(r);
}

bool GridDelegate::editorEvent(QEvent *event,
                               QAbstractItemModel *model,
                               const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    // Only a left-button release on a data row is considered.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && GridRowKind(index.data(GridRole::RowKind).toInt()) == GridRowKind::Data) {
        GridColumn *col = m_view->columnAt(index.column());
        const int row = index.data(GridRole::SourceRow).toInt();
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        // An action cell reacts anywhere in the cell; other columns react only inside a shown
        // button.
        if (col
            && (col->editor() == EditorKind::Action
                || (buttonShown(col, row) && buttonRect(option.rect).contains(pos)))) {
            m_view->clickCellButton(col, row);
            // Returning true marks the event handled, so the base class does not process it.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace kx
