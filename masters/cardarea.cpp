/*
 * Shows the records of a CardView's dataset as cards and edits their fields in place. Each card is
 * a header row followed, when expanded, by one row per declared field; relayout stacks the cards
 * down a column, starts a new column when the next card would pass the bottom of the viewport, and
 * stores each card's rectangle in content coordinates. Painting, hit testing and the editor's
 * position are all computed from those rectangles and the row heights, shifted by the scroll bar
 * values. At most one editor widget exists: openEditor creates it for the current record,
 * commitEditor writes it to the dataset and the keys move it between rows and cards. m_expanded
 * must hold one flag per record, which resetCards, insertCards and removeCards keep up.
 */
#include "masters/cardarea.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/formatstring.h"
#include "data/prompter.h"
#include "masters/cardview.h"
#include "data/fbclient.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace kx {

namespace {
// Sizes in pixels; each row gives its first kCaptionWidth pixels to the caption and the rest of
// the card's width to the value.
constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr int kHeaderHeight = 26;
constexpr int kRowHeight = 22;
constexpr int kMemoHeight = 58;
constexpr int kPictureHeight = 120;
constexpr int kCaptionWidth = 165;
constexpr int kExpanderSize = 11;

const QColor kHeaderColor(0x1F, 0x4E, 0x79);
const QColor kCaptionColor(0xDC, 0xE9, 0xF7);
const QColor kFocusColor(0xFF, 0xE6, 0x99);
const QColor kBorderColor(0xA6, 0xA6, 0xA6);
const QColor kCurrentBorder(0xE0, 0xA8, 0x00);
const QColor kLinkColor(0x1A, 0x5C, 0xC8);
} // namespace

CardArea::CardArea(CardView *view)
    : QAbstractScrollArea(view)
    , m_view(view)
    , m_pictures(64)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, QColor(0xEE, 0xF3, 0xFA));
    viewport()->setPalette(pal);
    horizontalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setSingleStep(kRowHeight);
    // Row 0 is always the header declaration, so the declared rows are numbered from 1 in every
    // row index of this class.
    m_rows.append(view->decl().header);
    for (const CardRowDecl &r : view->decl().rows)
        m_rows.append(r);
}

int CardArea::rowOfField(const QString &field) const
{
    // A field shown both as the title and as a row (the item code) is edited in its row.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (m_rows[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool CardArea::rowEditable(int row) const
{
    const Dataset *ds = m_view->dataset();
    // Nothing is editable without an active dataset or with a row index out of range.
    if (row < 0 || row >= m_rows.size() || !ds || !ds->isActive())
        return false;
    const CardRowDecl &d = m_rows[row];
    // Picture rows are never opened in a text editor; they change only through the view's
    // loadPicture and clearPicture.
    return !d.readOnly && d.editor != CardEditor::Picture && ds->hasField(d.field);
}

// ---------------------------------------------------------------------------------- layout

int CardArea::rowHeight(int row) const
{
    // The header is always shown, so its height counts even on a collapsed card.
    if (row == 0)
        return kHeaderHeight;
    switch (m_rows[row].editor) {
    case CardEditor::Memo:
        return kMemoHeight;
    case CardEditor::Picture:
        return kPictureHeight;
    default:
        return kRowHeight;
    }
}

int CardArea::cardHeight(int record) const
{
    // A collapsed card is 26 + 2 = 28 pixels high; an expanded one with a text, a memo and a
    // picture row is 26 + 22 + 58 + 120 + 2 = 228. The 2 leaves a pixel of border above and below
    // the rows.
    int h = rowHeight(0);
    if (isExpanded(record))
        for (int r = 1; r < m_rows.size(); ++r)
            h += rowHeight(r);
    return h + 2;
}

void CardArea::resetCards()
{
    closeEditor();
    const Dataset *ds = m_view->dataset();
    // Every card starts expanded; relayout sizes m_cardRects from this vector, so it must have
    // exactly one flag per record.
    m_expanded = QVector<bool>(ds ? ds->recordCount() : 0, true);
    // Cached pictures are keyed by record and row index, so any change in the records' positions
    // empties the cache.
    m_pictures.clear();
    relayout();
}

void CardArea::insertCards(int first, int last)
{
    for (int i = first; i <= last; ++i)
        m_expanded.insert(std::min(i, int(m_expanded.size())), true);
    m_pictures.clear();
    relayout();
}

void CardArea::removeCards(int first, int last)
{
    if (first < m_expanded.size())
        m_expanded.remove(first, std::min(last, int(m_expanded.size()) - 1) - first + 1);
    m_pictures.clear();
    relayout();
}

bool CardArea::isExpanded(int record) const
{
    return record >= 0 && record < m_expanded.size() && m_expanded[record];
}

void CardArea::setExpanded(int record, bool expanded)
{
    if (record < 0 || record >= m_expanded.size() || m_expanded[record] == expanded)
        return;
    // The editor sits in a row that is about to disappear, so it is closed (without writing)
    // before the card collapses.
    if (!expanded && record == m_view->currentRecord() && m_editor)
        closeEditor();
    m_expanded[record] = expanded;
    if (!expanded && record == m_view->currentRecord())
        m_focusRow = 0;
    relayout();
}

void CardArea::setAllExpanded(bool expanded)
{
    // Collapsing closes the editor; expanding leaves an open one where it is.
    if (!expanded)
        closeEditor();
    m_expanded.fill(expanded);
    m_focusRow = 0;
    relayout();
}

// Cards run down the first column and continue at the top of the next one when the next card
// would pass the bottom of the visible area.
void CardArea::relayout()
{
    // viewH is never below 42 pixels, so a tiny viewport still gives each column a usable height.
    const int viewH = std::max(viewport()->height(), kHeaderHeight + 2 * kMargin);
    m_cardRects.resize(m_expanded.size());
    int x = kMargin, y = kMargin, bottom = 0;
    for (int i = 0; i < m_expanded.size(); ++i) {
        const int h = cardHeight(i);
        // The y > kMargin test never moves the first card of a column, so a card taller than the
        // viewport still gets placed. With viewH 300 and 228-pixel cards, the first sits at y 8;
        // the next would start at 244 and end at 472 > 292, so it opens a new column at x 8 +
        // kCardWidth + 8.
        if (y > kMargin && y + h > viewH - kMargin) {
            x += CardView::kCardWidth + kGap;
            y = kMargin;
        }
        m_cardRects[i] = QRect(x, y, CardView::kCardWidth, h);
        y += h + kGap;
        bottom = std::max(bottom, y);
    }
    // The content width runs to the right edge of the last column; the height to the lowest card
    // plus the margin.
    m_contentSize = QSize(x + CardView::kCardWidth + kMargin, bottom + kMargin);
    horizontalScrollBar()->setRange(0, std::max(0, m_contentSize.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, m_contentSize.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    // The open editor follows its row, which may have moved to another column.
    placeEditor();
    viewport()->update();
}

QRect CardArea::cardRect(int record) const
{
    return record >= 0 && record < m_cardRects.size() ? m_cardRects[record] : QRect();
}

QRect CardArea::rowRect(int record, int row) const
{
    const QRect card = cardRect(record);
    // A collapsed card has a rectangle only for its header; other rows give a null QRect.
    if (card.isNull() || (row > 0 && !isExpanded(record)))
        return QRect();
    int y = card.top() + 1;
    for (int r = 0; r < row; ++r)
        y += rowHeight(r);
    return QRect(card.left() + 1, y, card.width() - 2, rowHeight(row));
}

QRect CardArea::valueRect(int record, int row) const
{
    const QRect r = rowRect(record, row);
    return r.isNull() ? r : r.adjusted(kCaptionWidth, 0, 0, 0);
}

QPoint CardArea::contentOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

CardArea::Hit CardArea::hitTest(const QPoint &pos) const
{
    Hit h;
    // The event position is in viewport coordinates; adding the scroll offset gives the content
    // coordinates that the card rectangles use.
    const QPoint p = pos + contentOffset();
    for (int i = 0; i < m_cardRects.size(); ++i) {
        if (!m_cardRects[i].contains(p))
            continue;
        h.record = i;
        for (int r = 0; r < m_rows.size(); ++r) {
            const QRect rr = rowRect(i, r);
            if (rr.isNull() || !rr.contains(p))
                continue;
            h.row = r;
            h.value = p.x() >= rr.left() + kCaptionWidth;
            if (r == 0) {
                const QRect box(rr.left() + 4, rr.center().y() - kExpanderSize / 2, kExpanderSize,
                                kExpanderSize);
                // The box is the one paintCard draws, grown by 3 pixels on each side so that a
                // click just beside it still toggles the card.
                h.expander = box.adjusted(-3, -3, 3, 3).contains(p);
            }
            break;
        }
        // Cards do not overlap, so the first card that contains the point ends the search; a point
        // in a gap leaves record -1.
        break;
    }
    return h;
}

void CardArea::ensureCurrentVisible()
{
    const QRect card = cardRect(m_view->currentRecord());
    if (card.isNull())
        return;
    QScrollBar *hb = horizontalScrollBar();
    // Horizontally the card is brought fully into view with a margin on whichever side it passes.
    if (card.left() - kMargin < hb->value())
        hb->setValue(card.left() - kMargin);
    else if (card.right() + kMargin > hb->value() + viewport()->width())
        hb->setValue(card.right() + kMargin - viewport()->width());
    QScrollBar *vb = verticalScrollBar();
    // Vertically the view only scrolls up, when the card's top lies above it.
    if (card.top() - kMargin < vb->value())
        vb->setValue(card.top() - kMargin);
}

// ------------------------------------------------------------------------------- painting

QString CardArea::cellText(int record, int row) const
{
    const Dataset *ds = m_view->dataset();
    if (!ds || row < 0 || row >= m_rows.size())
        return QString();
    const CardRowDecl &d = m_rows[row];
    const int f = ds->fieldIndex(d.field);
    if (f < 0 || d.editor == CardEditor::Picture)
        return QString();
    const QVariant v = ds->valueAt(record, f);
    if (v.isNull())
        return QString();
    // A number row with a display format is formatted here; every other case uses the dataset's
    // own display text.
    if (d.editor == CardEditor::Number && !d.displayFormat.isEmpty())
        return formatFloat(d.displayFormat, v.toDouble());
    return ds->displayText(record, f);
}

QPixmap CardArea::picture(int record, int row) const
{
    // Entries are keyed by position, for example "3/5" for record 3, row 5.
    const QString key = QStringLiteral("%1/%2").arg(record).arg(row);
    if (QPixmap *cached = m_pictures.object(key))
        return *cached;
    const Dataset *ds = m_view->dataset();
    QPixmap pm;
    const QByteArray bytes
        = ds ? ds->valueAt(record, m_rows[row].field).toByteArray() : QByteArray();
    if (!bytes.isEmpty()) {
        QImage img = QImage::fromData(bytes);
        if (!img.isNull()) {
            // The image is fitted into the value area less 3 pixels on each side, keeping its
            // proportions.
            const QSize box = valueRect(record, row).size() - QSize(6, 6);
            pm = QPixmap::fromImage(img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    m_pictures.insert(key, new QPixmap(pm));
    return pm;
}

void CardArea::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    // The dirty rectangle is moved into content coordinates, and only cards that meet it are
    // painted.
    const QRect visible = e->rect().translated(contentOffset());
    for (int i = 0; i < m_cardRects.size(); ++i)
        if (m_cardRects[i].intersects(visible))
            paintCard(p, i, m_cardRects[i]);
}

void CardArea::paintCard(QPainter &p, int record, const QRect &card)
{
    const QPoint off = contentOffset();
    const bool current = record == m_view->currentRecord();
    const Dataset *ds = m_view->dataset();
    p.fillRect(card.translated(-off), Qt::white);
    // A collapsed card paints only its header row.
    const int rows = isExpanded(record) ? int(m_rows.size()) : 1;
    for (int r = 0; r < rows; ++r) {
        const QRect rr = rowRect(record, r).translated(-off);
        const QRect cap = QRect(rr.left(), rr.top(), kCaptionWidth, rr.height());
        const QRect val = rr.adjusted(kCaptionWidth, 0, 0, 0);
        const CardRowDecl &d = m_rows[r];
        const QString text = cellText(record, r);
        QFont font = p.font();
        if (r == 0) {
            p.fillRect(rr, kHeaderColor);
            const QRect box(rr.left() + 4, rr.center().y() - kExpanderSize / 2, kExpanderSize,
                            kExpanderSize);
            p.setPen(Qt::white);
            p.drawRect(box);
            p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            if (!isExpanded(record))
                p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
            p.drawText(cap.adjusted(box.width() + 10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       d.shownCaption());
            font.setBold(true);
            p.setFont(font);
            // On the current card with the focus on row 0, the header's value area is lightened to
            // show the keyboard focus.
            if (current && m_focusRow == 0)
                p.fillRect(val.adjusted(1, 2, -1, -2), kHeaderColor.lighter(150));
            p.drawText(val.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, val.width() - 8));
            font.setBold(false);
            p.setFont(font);
            continue;
        }
        p.fillRect(cap, kCaptionColor);
        p.setPen(QColor(0x20, 0x20, 0x20));
        p.drawText(cap.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, d.shownCaption());
        if (current && r == m_focusRow)
            p.fillRect(val, kFocusColor);
        p.setPen(QColor(0xE4, 0xE4, 0xE4));
        p.drawLine(rr.bottomLeft(), rr.bottomRight());
        const QRect textRect = val.adjusted(5, 0, -5, 0);
        p.setPen(Qt::black);
        switch (d.editor) {
        case CardEditor::Picture: {
            const QPixmap pm = picture(record, r);
            if (pm.isNull()) {
                p.setPen(Qt::gray);
                p.drawText(val, Qt::AlignCenter,
                           ds && ds->valueAt(record, d.field).isNull() ? tr("(no picture)")
                                                                       : tr("(not a picture)"));
            } else {
                // The pixmap is centred in the value area, moved by the difference between the two
                // centres.
                p.drawPixmap(QRect(QPoint(), pm.size())
                                 .translated(val.center() - QRect(QPoint(), pm.size()).center()),
                             pm);
            }
            break;
        }
        case CardEditor::Memo:
            p.drawText(textRect.adjusted(0, 3, 0, -2),
                       Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, text);
            break;
        case CardEditor::Hyperlink:
            font.setUnderline(true);
            p.setFont(font);
            p.setPen(kLinkColor);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
            font.setUnderline(false);
            p.setFont(font);
            break;
        case CardEditor::Number:
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, text);
            break;
        default:
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }
    // The current card gets a 2-pixel border in its own colour, the others a 1-pixel grey one.
    p.setPen(QPen(current ? kCurrentBorder : kBorderColor, current ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(card.translated(-off).adjusted(0, 0, -1, -1));
}

void CardArea::resizeEvent(QResizeEvent *e)
{
    // The layout depends on the viewport's height, so a resize rebuilds the columns and the scroll
    // ranges.
    QAbstractScrollArea::resizeEvent(e);
    m_pictures.clear();
    relayout();
}

void CardArea::scrollContentsBy(int, int)
{
    // The editor is a child of the viewport and does not move with the scroll bars, so it is
    // placed again at the new offset.
    placeEditor();
    viewport()->update();
}

// --------------------------------------------------------------------------------- editing

bool CardArea::openEditor(int row)
{
    const int record = m_view->currentRecord();
    // Nothing opens without a current record, on a row that is not editable, or below the header
    // of a collapsed card.
    if (record < 0 || !rowEditable(row) || (!isExpanded(record) && row > 0))
        return false;
    closeEditor();
    Dataset *ds = m_view->dataset();
    const CardRowDecl &d = m_rows[row];
    const QVariant v = ds->valueAt(record, d.field);
    QWidget *w = nullptr;
    switch (d.editor) {
    case CardEditor::FixedList: {
        auto *cb = new QComboBox(viewport());
        cb->addItems(d.items);
        // findText gives -1 for a value that is not in the list, and the combo box then shows no
        // selection.
        cb->setCurrentIndex(cb->findText(v.toString()));
        // activated is raised only by a user's choice, so picking an item writes it at once, while
        // setting the index above does not.
        connect(cb, &QComboBox::activated, this, [this] { commitEditor(); });
        w = cb;
        break;
    }
    case CardEditor::Memo:
        w = new QPlainTextEdit(viewport());
        break;
    default: {
        auto *le = new QLineEdit(viewport());
        le->setFrame(false);
        if (d.editor == CardEditor::Number)
            le->setAlignment(Qt::AlignRight);
        if (d.editor == CardEditor::Hyperlink) {
            QAction *go = le->addAction(style()->standardIcon(QStyle::SP_ArrowRight),
                                        QLineEdit::TrailingPosition);
            go->setToolTip(tr("Open this address"));
            connect(go, &QAction::triggered, this, [this, le] {
                // The field is looked up through m_editorRow when the action is triggered.
                m_view->openHyperlink(m_view->currentRecord(), m_rows[m_editorRow].field);
                le->setFocus();
            });
        }
        w = le;
    }
    }
    w->setObjectName(QStringLiteral("editor_") + d.field);
    m_editor = w;
    m_editorRow = row;
    m_focusRow = row;
    // A number is edited in editFormat when given, otherwise in numberEditText's form; a fixed
    // list was already positioned when it was built.
    if (d.editor == CardEditor::Number && !v.isNull())
        setEditorText(d.editFormat.isEmpty() ? numberEditText(v.toDouble())
                                             : formatFloat(d.editFormat, v.toDouble()));
    else if (d.editor != CardEditor::FixedList)
        setEditorText(v.isNull() ? QString() : v.toString());
    // The text as first shown is kept so that commitEditor closes an unchanged editor without
    // writing to the dataset.
    m_editorOriginal = editorText();
    // The filter routes the editor's keys and focus loss to eventFilter.
    w->installEventFilter(this);
    placeEditor();
    w->show();
    w->setFocus();
    // The whole value is selected: typing replaces it, the arrows keep it.
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->selectAll();
    viewport()->update();
    return true;
}

void CardArea::placeEditor()
{
    if (!m_editor)
        return;
    const QRect r = valueRect(m_view->currentRecord(), m_editorRow);
    // An editor whose row has no rectangle (collapsed card or no current card) is hidden rather
    // than closed, keeping its text.
    if (r.isNull()) {
        m_editor->hide();
        return;
    }
    m_editor->setGeometry(r.translated(-contentOffset()).adjusted(1, 1, -1, -1));
}

QString CardArea::editorText() const
{
    if (auto *le = qobject_cast<QLineEdit *>(m_editor.data()))
        return le->text();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(m_editor.data()))
        return pe->toPlainText();
    if (auto *cb = qobject_cast<QComboBox *>(m_editor.data()))
        return cb->currentText();
    return QString();
}

void CardArea::setEditorText(const QString &text)
{
    if (auto *le = qobject_cast<QLineEdit *>(m_editor.data()))
        le->setText(text);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(m_editor.data()))
        pe->setPlainText(text);
    else if (auto *cb = qobject_cast<QComboBox *>(m_editor.data()))
        cb->setCurrentIndex(cb->findText(text));
}

QVariant CardArea::valueFromEditor() const
{
    const QString text = editorText();
    const CardEditor kind = m_rows[m_editorRow].editor;
    // An empty or all-blank number or list becomes a null value rather than an empty string, so
    // the field is cleared.
    if ((kind == CardEditor::Number || kind == CardEditor::FixedList) && text.trimmed().isEmpty())
        return QVariant();
    if (kind == CardEditor::Number) {
        // A number that cannot be read goes to the dataset as typed, which refuses it.
        if (const std::optional<double> v = parseNumberText(text))
            return *v;
    }
    return text;
}

bool CardArea::commitEditor()
{
    if (!m_editor)
        return true;
    // While a commit is running, a second one (for example from the focus loss that the error box
    // causes) is refused instead of running inside it.
    if (m_committing)
        return false;
    QScopedValueRollback<bool> guard(m_committing, true);
    const QString text = editorText();
    if (text == m_editorOriginal) {
        closeEditor();
        return true;
    }
    const QString field = m_rows[m_editorRow].field;
    // cellCheck returns an empty string to accept; on a refusal the editor is emptied and keeps
    // the focus.
    if (m_view->cellCheck) {
        const QString refusal = m_view->cellCheck(field, text);
        if (!refusal.isEmpty()) {
            prompter().error(refusal);
            setEditorText(QString());
            if (m_editor)
                m_editor->setFocus();
            return false;
        }
    }
    try {
        // When setValue throws, the editor stays open with what was typed and takes the focus
        // back.
        m_view->dataset()->setValue(field, valueFromEditor());
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        if (m_editor)
            m_editor->setFocus();
        return false;
    }
    closeEditor();
    return true;
}

void CardArea::closeEditor()
{
    if (!m_editor)
        return;
    QWidget *w = m_editor;
    // m_editor is cleared and the filter removed before hiding, so the focus loss that hiding
    // causes does not start another commit.
    m_editor = nullptr;
    const bool hadFocus = w->hasFocus();
    w->removeEventFilter(this);
    w->hide();
    // deleteLater, because closeEditor can run from within the editor's own signal or event
    // handling.
    w->deleteLater();
    // The focus returns to the card area only if the editor had it, so a click elsewhere keeps its
    // own focus.
    if (hadFocus)
        setFocus();
    viewport()->update();
}

void CardArea::moveEditorOn()
{
    // After Enter the next editable row below opens; past the last one the editor stays closed and
    // the area takes the focus.
    for (int r = m_focusRow + 1; r < m_rows.size(); ++r) {
        if (rowEditable(r)) {
            m_focusRow = r;
            openEditor(r);
            return;
        }
    }
    setFocus();
    viewport()->update();
}

int CardArea::editableRowFrom(int record, int from, int step) const
{
    // On a collapsed card only the header is searched.
    const int last = isExpanded(record) ? int(m_rows.size()) - 1 : 0;
    for (int r = from; r >= 0 && r <= last; r += step)
        if (rowEditable(r))
            return r;
    return -1;
}

void CardArea::moveEditorBy(int step, bool acrossCards)
{
    const int record = m_view->currentRecord();
    const int row = editableRowFrom(record, m_focusRow + step, step);
    if (row >= 0) {
        // What was typed is written first; a refused value keeps the user in the cell.
        if (commitEditor())
            openEditor(row);
        return;
    }
    const int target = record + step;
    // Example: Tab in the last editable field of the last card finds no row and no card after it,
    // so nothing happens.
    if (!acrossCards || target < 0 || target >= m_view->cardCount())
        return; // the first or last field: the editor stays open, nothing is lost
    const int from = m_focusRow;
    // Moving to the other card posts this one (after its check); a refusal keeps the user here.
    if (!m_view->setCurrentRecord(target)) {
        if (!m_editor)
            openEditor(from);
        return;
    }
    // Moving forward enters the new card at its first editable row, moving back at its last.
    const int first = step > 0 ? editableRowFrom(target, 0, 1)
                               : editableRowFrom(target, int(m_rows.size()) - 1, -1);
    if (first < 0 || !openEditor(first)) {
        m_focusRow = 0;
        setFocus();
    }
    viewport()->update();
}

bool CardArea::openListEditor(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].editor != CardEditor::FixedList)
        return false;
    if (!openEditor(row))
        return false;
    if (auto *cb = qobject_cast<QComboBox *>(m_editor.data()))
        cb->showPopup();
    return true;
}

bool CardArea::eventFilter(QObject *obj, QEvent *e)
{
    if (obj != m_editor)
        return QAbstractScrollArea::eventFilter(obj, e);
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // The keypad flag is dropped so that keys on the keypad behave like the main ones, and
        // Enter like Return.
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        const bool memo = qobject_cast<QPlainTextEdit *>(m_editor.data()) != nullptr;
        // In a memo plain Enter makes a new line; only Ctrl+Enter commits it.
        if (enter && (!memo || mods & Qt::ControlModifier)) {
            if (commitEditor())
                moveEditorOn();
            return true;
        }
        // Tab and Shift+Tab go from field to field and on to the next or previous card; Up and
        // Down go to the field above or below (a memo keeps them for its lines, and Alt+Down
        // opens a fixed list). Each writes what was typed before it moves.
        if (ke->key() == Qt::Key_Tab && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            moveEditorBy(mods & Qt::ShiftModifier ? -1 : 1, true);
            return true;
        }
        if (ke->key() == Qt::Key_Backtab && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            moveEditorBy(-1, true);
            return true;
        }
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) && !memo
            && mods == Qt::NoModifier) {
            moveEditorBy(ke->key() == Qt::Key_Down ? 1 : -1, false);
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            closeEditor();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        auto *fe = static_cast<QFocusEvent *>(e);
        // A list dropping down takes the focus into a window of the editor's own: the editor
        // stays open.
        bool inEditor = false;
        // The focus is checked against the editor and each of its parents, so a focus change
        // within the editor's own children does not commit.
        for (QWidget *w = QApplication::focusWidget(); w && !inEditor; w = w->parentWidget())
            inEditor = w == m_editor;
        // A focus loss whose commit is refused sets m_refusedRecently and, after the current
        // events, gives the focus back to the editor; meanwhile a mouse press is ignored.
        if (fe->reason() != Qt::PopupFocusReason && !inEditor && !m_committing && !commitEditor()) {
            m_refusedRecently = true;
            QTimer::singleShot(0, this, [this] {
                m_refusedRecently = false;
                if (m_editor)
                    m_editor->setFocus();
            });
        }
    }
    return false;
}

// ------------------------------------------------------------------------- mouse and keys

void CardArea::mousePressEvent(QMouseEvent *e)
{
    // A press that arrives just after a refused commit is ignored, so the click that took the
    // focus away does not act as well.
    if (m_refusedRecently || e->button() != Qt::LeftButton)
        return;
    const Hit h = hitTest(e->position().toPoint());
    // An open editor is written before any click acts; if it is refused, the click does nothing.
    if (h.record < 0 || !commitEditor())
        return;
    if (h.expander) {
        setExpanded(h.record, !isExpanded(h.record));
        return;
    }
    // Changing the current card can be refused, and then the click stops here.
    if (h.record != m_view->currentRecord() && !m_view->setCurrentRecord(h.record))
        return;
    if (h.row < 0)
        return;
    m_focusRow = h.row;
    const CardRowDecl &d = m_rows[h.row];
    // Ctrl+click on a hyperlink opens it instead of editing; a click on a caption only moves the
    // focus.
    if (d.editor == CardEditor::Hyperlink && e->modifiers() & Qt::ControlModifier)
        m_view->openHyperlink(h.record, d.field);
    else if (h.value && d.editor == CardEditor::FixedList)
        openListEditor(h.row); // a click on a fixed list drops it down
    else if (h.value)
        openEditor(h.row);
    viewport()->update();
}

void CardArea::mouseDoubleClickEvent(QMouseEvent *e)
{
    const Hit h = hitTest(e->position().toPoint());
    // Only a double-click on a picture row of the current card loads a picture.
    if (h.record >= 0 && h.record == m_view->currentRecord() && h.row > 0
        && m_rows[h.row].editor == CardEditor::Picture)
        m_view->loadPicture(m_rows[h.row].field);
}

void CardArea::contextMenuEvent(QContextMenuEvent *e)
{
    const Hit h = hitTest(e->pos());
    // The menu is offered only on picture rows that are not read-only.
    if (h.record < 0 || h.row <= 0 || m_rows[h.row].editor != CardEditor::Picture
        || m_rows[h.row].readOnly)
        return;
    if (h.record != m_view->currentRecord() && !m_view->setCurrentRecord(h.record))
        return;
    const QString field = m_rows[h.row].field;
    QMenu menu(this);
    menu.addAction(tr("Load Picture..."), this, [this, field] { m_view->loadPicture(field); });
    menu.addAction(tr("Clear Picture"), this, [this, field] { m_view->clearPicture(field); });
    menu.exec(e->globalPos());
}

void CardArea::keyPressEvent(QKeyEvent *e)
{
    const int record = m_view->currentRecord();
    const int rows = isExpanded(record) ? int(m_rows.size()) : 1;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Alt+Down and F4 drop a fixed list down.
    if ((e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && mods == Qt::AltModifier))
        && openListEditor(m_focusRow))
        return;
    // Typing on a focused text or number field starts editing it with what was typed.
    if (m_editor && !e->text().isEmpty()) {
        // An editor is already open, so the key is handed to it as a copy of the event.
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
        QCoreApplication::sendEvent(m_editor, &copy);
        return;
    }
    // A printable key on an editable text or number row opens the editor and hands it the key;
    // since openEditor selects everything, the key replaces the old value.
    if (!e->text().isEmpty() && e->text().at(0).isPrint()
        && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && m_focusRow < rows
        && rowEditable(m_focusRow) && m_rows[m_focusRow].editor != CardEditor::FixedList
        && openEditor(m_focusRow)) {
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
        QCoreApplication::sendEvent(m_editor, &copy);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Up:
        m_focusRow = std::max(0, m_focusRow - 1);
        break;
    case Qt::Key_Down:
        m_focusRow = std::min(rows - 1, m_focusRow + 1);
        break;
    case Qt::Key_PageDown:
        // PageDown and PageUp change the current card; PageUp does not go below record 0.
        m_view->setCurrentRecord(record + 1);
        break;
    case Qt::Key_PageUp:
        m_view->setCurrentRecord(std::max(0, record - 1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // On a row that cannot be edited, Enter and F2 move the focus down one row instead.
        if (!openEditor(m_focusRow) && m_focusRow + 1 < rows)
            ++m_focusRow;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    viewport()->update();
}

bool CardArea::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const Hit h = hitTest(he->pos());
        QString tip;
        // Over a value the tip is its text; over a caption the caption itself; a picture value
        // gets a fixed hint.
        if (h.record >= 0 && h.row >= 0) {
            const CardRowDecl &d = m_rows[h.row];
            tip = h.value ? cellText(h.record, h.row) : d.shownCaption();
            if (h.value && d.editor == CardEditor::Hyperlink && !tip.isEmpty())
                tip += tr("\n(Ctrl+click opens the address)");
            if (h.value && d.editor == CardEditor::Picture)
                tip = tr("Double-click to load a JPEG picture");
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), tip, viewport());
        // The tool tip event is always consumed here, and an empty tip hides any one that is
        // showing.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

} // namespace kx
