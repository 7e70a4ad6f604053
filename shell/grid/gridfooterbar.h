#pragma once

#include <QWidget>

namespace kx {

class GridView;

// The footer row of a grid view: each summary text in a sunken box under its column, kept in
// line with the header while columns are resized, moved or scrolled.
class GridFooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooterBar(GridView *view);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Text shown under a column ("" when none), as painted.
    QString cellText(int column) const;
    int columnAt(int x) const; // the column under a point of the bar, -1 none

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int lineCount() const;
    GridView *m_view;
};

} // namespace kx
