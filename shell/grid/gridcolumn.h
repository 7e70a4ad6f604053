#pragma once

#include "shell/grid/griddecl.h"

namespace kx {

class GridView;

// A column of a grid view at run time: its declaration (callbacks may be set or replaced at any
// time through decl()) and the state the user or the screen changes.
class GridColumn
{
public:
    GridColumn(GridView *view, int index, const GridColumnDecl &decl);

    GridView *view() const { return m_view; }
    int index() const { return m_index; } // column of the view's models
    GridColumnDecl &decl() { return m_decl; }
    const GridColumnDecl &decl() const { return m_decl; }
    QString name() const { return m_decl.name; }
    QString caption() const { return m_decl.caption.isEmpty() ? m_decl.field : m_decl.caption; }
    QString field() const { return m_decl.field; }
    bool isUnbound() const { return m_decl.field.isEmpty(); }
    bool canBeShown() const { return m_decl.visibility != ColumnVisibility::Never; }
    EditorKind editor() const { return m_decl.editor; }

    bool isReadOnly() const { return m_decl.readOnly; }
    void setReadOnly(bool readOnly) { m_decl.readOnly = readOnly; }
    // The user's choice; a grouped column is left out of the header while grouped.
    bool isVisible() const { return m_visible; }
    bool hasButton() const;

    void setPopupPanel(QWidget *panel) { m_decl.popupPanel = panel; }
    QWidget *popupPanel() const { return m_decl.popupPanel; }

private:
    friend class GridView;
    GridView *m_view;
    int m_index;
    GridColumnDecl m_decl;
    bool m_visible = true;
};

} // namespace kx
