#pragma once

#include "shell/grid/griddecl.h"

#include <QPointer>
#include <QWidget>

namespace kx {

class Grid;

// A level of a grid: a table view (GridView) or another widget such as a chart. Its objectName is
// the component name; detail levels know their master and follow its focused row.
class GridLevel : public QWidget
{
    Q_OBJECT
public:
    explicit GridLevel(const GridViewDecl &decl, QWidget *parent = nullptr);

    QString name() const { return objectName(); }
    QString caption() const { return m_caption; }
    int tag() const { return m_tag; }
    virtual bool isTableView() const { return false; }

    GridLevel *masterLevel() const { return m_master; }
    bool isDetail() const { return m_master != nullptr; }
    QList<GridLevel *> detailLevels() const { return m_details; }
    Grid *grid() const { return m_grid; }

    // Called when the master's focused row changes (row of the master's model, -1 for none).
    virtual void masterRowChanged(int masterRow);

signals:
    void mouseEntered();
    void activated(); // the user clicked into the level
    void masterRowMoved(int masterRow);

protected:
    void enterEvent(QEnterEvent *event) override;

private:
    friend class Grid;
    QString m_caption;
    int m_tag = 0;
    QPointer<GridLevel> m_master;
    QList<GridLevel *> m_details;
    Grid *m_grid = nullptr;
};

// A level that is no table view: the widget of GridViewDecl::createWidget.
class GridWidgetLevel : public GridLevel
{
    Q_OBJECT
public:
    explicit GridWidgetLevel(const GridViewDecl &decl, QWidget *parent = nullptr);
    QWidget *widget() const { return m_widget; }

private:
    QWidget *m_widget = nullptr;
};

} // namespace kx
