#pragma once

#include "masters/cardviewdecl.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>
#include <QPointer>
#include <QVector>

namespace kx {

class CardView;
class Dataset;

// The scrolling surface of a CardView: lays the cards out, paints them and hosts the in-place
// editor of the focused cell. Internal to the card view.
class CardArea : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CardArea(CardView *view);

    // Rows of a card: index 0 is the header row, then the declared rows.
    int rowCount() const { return int(m_rows.size()); }
    const CardRowDecl &rowDecl(int row) const { return m_rows.at(row); }
    int rowOfField(const QString &field) const;
    bool rowEditable(int row) const;

    void resetCards(); // after the dataset was opened, closed or bound
    void insertCards(int first, int last);
    void removeCards(int first, int last);
    bool isExpanded(int record) const;
    void setExpanded(int record, bool expanded);
    void setAllExpanded(bool expanded);
    QRect cardRect(int record) const;
    QString cellText(int record, int row) const;

    bool openEditor(int row);
    QWidget *editor() const { return m_editor; }
    int editorRow() const { return m_editor ? m_editorRow : -1; }
    bool commitEditor();
    void closeEditor();
    void invalidatePictures() { m_pictures.clear(); }
    void ensureCurrentVisible();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    struct Hit
    {
        int record = -1;
        int row = -1; // -1 outside any row
        bool expander = false; // the header's expand / collapse box
        bool value = false; // the value cell (not the caption)
    };

    int rowHeight(int row) const;
    int cardHeight(int record) const;
    void relayout();
    QRect rowRect(int record, int row) const; // content coordinates
    QRect valueRect(int record, int row) const;
    QPoint contentOffset() const;
    Hit hitTest(const QPoint &viewportPos) const;
    void paintCard(QPainter &p, int record, const QRect &card);
    QPixmap picture(int record, int row) const;
    void placeEditor();
    QString editorText() const;
    void setEditorText(const QString &text);
    QVariant valueFromEditor() const;
    void moveEditorOn();
    // The first editable row of a card from `from` in the direction of step (1 or -1); -1 none.
    int editableRowFrom(int record, int from, int step) const;
    // Tab, Shift+Tab, Up and Down in an open editor: to the next or previous editable row of
    // the card, and with acrossCards on to the next or previous card at its ends.
    void moveEditorBy(int step, bool acrossCards);
    // Opens the editor of a fixed-list row with its list dropped down.
    bool openListEditor(int row);

    CardView *m_view;
    QVector<CardRowDecl> m_rows;
    QVector<bool> m_expanded;
    QVector<QRect> m_cardRects; // content coordinates, one per record
    QSize m_contentSize;
    int m_focusRow = 0;
    QPointer<QWidget> m_editor;
    int m_editorRow = -1;
    QString m_editorOriginal;
    bool m_committing = false;
    bool m_refusedRecently = false;
    mutable QCache<QString, QPixmap> m_pictures;
};

} // namespace kx
