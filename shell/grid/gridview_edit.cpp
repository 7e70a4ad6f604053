// Editing in a grid view: rights, the navigator, button and popup cells, fetching of rows.

#include "data/fbclient.h"
#include "shell/grid/gridview.h"

#include "data/dataset.h"
#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridgroupproxy.h"
#include "shell/grid/gridnavigator.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridtree.h"

#include <QElapsedTimer>

namespace kx {

void GridView::setEditable(bool editable)
{
    m_editable = editable;
    // Editing starts on a click on a selected cell, on the edit key, or when any key is typed.
    // Switching editing off ends an open editor the way Post does.
    m_view->setEditTriggers(editable ? QAbstractItemView::SelectedClicked
                                    | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    if (!editable)
        m_view->finishEditing(true);
    m_navigator->updateButtons();
    m_view->viewport()->update();
}

void GridView::setInsertAllowed(bool allowed)
{
    m_insertAllowed = allowed;
    m_navigator->updateButtons();
}

void GridView::setDeleteAllowed(bool allowed)
{
    m_deleteAllowed = allowed;
    m_navigator->updateButtons();
}

bool GridView::canEditCell(const GridColumn *column) const
{
    if (!m_editable || !column || column->isReadOnly() || column->isUnbound())
        return false;
    // Popup and action columns change only through their button, never inline.
    return column->editor() != EditorKind::Popup && column->editor() != EditorKind::Action;
}

bool GridView::canOpenCell(const GridColumn *column, int row) const
{
    if (!column || row < 0 || !column->hasButton())
        return false;
    // A column with buttonWhenReadOnly opens even in a read-only view. Otherwise the view must be
    // editable and the column writable, and a missing canOpen callback allows opening.
    if (!column->decl().buttonWhenReadOnly && (!m_editable || column->isReadOnly()))
        return false;
    return !column->decl().canOpen || column->decl().canOpen(*this, row);
}

void GridView::setNavigatorVisible(bool visible)
{
    m_navigator->setVisible(visible);
    m_navigator->updateButtons();
}

bool GridView::isNavigatorVisible() const
{
    // isHidden stays false until the bar is hidden explicitly, so this is true even before the
    // view is on screen.
    return !m_navigator->isHidden();
}

void GridView::setNavigatorInterceptor(std::function<bool(GridView &, NavigatorButton)> interceptor)
{
    m_interceptor = std::move(interceptor);
}

bool GridView::isNavigatorButtonEnabled(NavigatorButton button) const
{
    const int rows = m_rows->rowCount();
    // flat is the focused row's position in the displayed list; Prior treats a negative value as
    // no focus.
    const int flat = m_tree->flatRowOf(m_view->currentIndex());
    // A plain model without a dataset counts as active.
    const bool active = m_model && (!m_dataset || m_dataset->isActive());
    switch (button) {
    case NavigatorButton::First:
    case NavigatorButton::Prior:
        return rows > 0 && flat != 0;
    case NavigatorButton::Next:
    case NavigatorButton::Last:
        // Next and Last stay enabled on the last loaded row while the model can fetch more.
        return rows > 0 && (flat < rows - 1 || m_rows->canFetchMore(QModelIndex()));
    case NavigatorButton::Insert:
        return active && m_editable && m_insertAllowed;
    case NavigatorButton::Delete:
        return active && m_editable && m_deleteAllowed && focusedRow() >= 0;
    case NavigatorButton::Post:
    case NavigatorButton::Cancel:
        return m_dataset ? m_dataset->isEditing() : m_view->isEditing();
    }
    return false;
}

void GridView::navigatorClick(NavigatorButton button)
{
    if (!isNavigatorButtonEnabled(button))
        return;
    // The enabled check runs before the interceptor, so it sees only enabled buttons; the buttons
    // are refreshed either way.
    if (m_interceptor && m_interceptor(*this, button)) {
        m_navigator->updateButtons();
        return;
    }
    navigatorDefault(button);
    m_navigator->updateButtons();
}

void GridView::moveFocus(int flatRow)
{
    if (m_rows->rowCount() == 0)
        return;
    // Out-of-range targets are clamped. For example, Next on the last of 50 loaded rows asks for
    // 50 and lands on 49. The current column is kept, or 0 when there is none.
    flatRow = std::clamp(flatRow, 0, m_rows->rowCount() - 1);
    focusRowIndex(m_tree->indexOfFlatRow(flatRow, std::max(0, m_view->currentIndex().column())));
}

void GridView::navigatorDefault(NavigatorButton button)
{
    const int flat = m_tree->flatRowOf(m_view->currentIndex());
    try {
        switch (button) {
        case NavigatorButton::First:
            moveFocus(0);
            break;
        case NavigatorButton::Prior:
            moveFocus(flat < 0 ? 0 : flat - 1);
            break;
        case NavigatorButton::Next:
            moveFocus(flat + 1);
            break;
        case NavigatorButton::Last:
            // All rows are read first so Last reaches the real end.
            fetchAllRows();
            moveFocus(m_rows->rowCount() - 1);
            break;
        case NavigatorButton::Insert:
            m_view->finishEditing(true);
            if (m_dataset) {
                m_dataset->append();
                // In a detail view a new row takes the master's key.
                if (!m_decl.detailKeyField.isEmpty() && !m_masterKey.isNull())
                    m_dataset->setValue(m_decl.detailKeyField, m_masterKey);
            } else if (m_model && m_model->insertRows(m_model->rowCount(), 1)) {
                setFocusedRow(m_model->rowCount() - 1);
            }
            m_view->setFocus();
            break;
        case NavigatorButton::Delete: {
            m_view->finishEditing(false);
            const int row = focusedRow();
            if (m_dataset) {
                // An unposted inserted row is discarded by cancel instead of being deleted.
                // Otherwise pending edits are cancelled and the dataset moves to the focused row
                // before it is deleted.
                if (m_dataset->state() == Dataset::State::Insert
                    && m_dataset->currentRow() == row) {
                    m_dataset->cancel();
                } else {
                    if (m_dataset->isEditing())
                        m_dataset->cancel();
                    m_dataset->setCurrentRow(row);
                    m_dataset->deleteRow();
                }
            } else if (m_model && row >= 0) {
                m_model->removeRows(row, 1);
            }
            break;
        }
        case NavigatorButton::Post:
            m_view->finishEditing(true);
            if (m_dataset && m_dataset->isEditing())
                m_dataset->post();
            break;
        case NavigatorButton::Cancel:
            m_view->finishEditing(false);
            if (m_dataset && m_dataset->isEditing())
                m_dataset->cancel();
            break;
        }
    } catch (const DbError &e) {
        reportError(e.message());
    } catch (const std::exception &e) {
        reportError(errorText(e));
    }
    m_view->viewport()->update();
}

// --- Button and popup cells -------------------------------------------------------------------

void GridView::clickCellButton(GridColumn *column, int row)
{
    if (!canOpenCell(column, row))
        return;
    // A popup panel takes precedence over the button callback; the callback sees the row already
    // focused.
    if (column->popupPanel()) {
        openPopup(column, row);
        return;
    }
    if (column->decl().onButtonClick) {
        setFocusedRow(row);
        column->decl().onButtonClick(*this, row);
    }
}

GridPopup *GridView::activePopup() const
{
    return m_popup;
}

void GridView::openPopup(GridColumn *column, int row)
{
    if (!column || !column->popupPanel() || !canOpenCell(column, row))
        return;
    setFocusedRow(row);
    // Any open popup is asked to close with Cancel before the new one opens.
    if (m_popup)
        m_popup->requestClose(PopupResult::Cancel);
    auto *popup = new GridPopup(column->popupPanel(), this); // starts with Cancel
    m_popup = popup;
    GridPopupEvent open;
    open.view = this;
    open.column = column;
    open.row = row;
    open.panel = column->popupPanel();
    // onPopup runs before showing so it can fill the panel.
    if (column->decl().onPopup)
        column->decl().onPopup(open);
    // The column's onCloseQuery may refuse the close by clearing allowClose.
    popup->setCloseQuery([this, column, row](PopupResult result) {
        GridPopupEvent e;
        e.view = this;
        e.column = column;
        e.row = row;
        e.panel = column->popupPanel();
        e.result = result;
        if (column->decl().onCloseQuery)
            column->decl().onCloseQuery(e);
        return e.allowClose;
    });
    connect(popup, &GridPopup::finished, this, [this, column, row](PopupResult result) {
        m_view->setFocus();
        emit popupClosed(column, row, result);
    });
    QRect cell;
    // row is a model row. When it is filtered out or has no visible rect, the popup sits under a
    // 100x20 box at the viewport's top-left.
    const int flat = m_rows->rowOfSource(row);
    if (flat >= 0)
        cell = m_view->visualRect(m_tree->indexOfFlatRow(flat, column->index()));
    if (cell.isEmpty())
        cell = QRect(m_view->viewport()->rect().topLeft(), QSize(100, 20));
    popup->showBelow(QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

// --- Fetching ---------------------------------------------------------------------------------

// Rows the model has not read yet are fetched in slices from the event loop, so a large view
// shows its first rows at once and stays responsive while the rest arrive.
void GridView::scheduleFetch()
{
    // A running timer is not restarted, so repeated calls do not delay the next slice.
    if (m_rows->canFetchMore(QModelIndex()) && !m_fetchTimer.isActive())
        m_fetchTimer.start();
}

void GridView::fetchSlice()
{
    // Each slice reads for about 40 ms; the rows read are shown at once while the view is
    // short, then a few times a second, so that relaying out the view does not eat the time.
    QElapsedTimer t;
    t.start();
    m_rows->setHoldFetchedRows(true);
    while (m_rows->canFetchMore(QModelIndex()) && t.elapsed() < 40)
        m_rows->fetchMore(QModelIndex());
    m_rows->setHoldFetchedRows(false);
    const bool done = !m_rows->canFetchMore(QModelIndex());
    // Held rows are released when reading is done, while fewer than 1000 rows are shown, on the
    // first slice, or 400 ms after the last release. For example, at 5000 rows a slice 150 ms
    // after a release keeps its rows held.
    if (done || m_rows->rowCount() < 1000 || !m_shownFetched.isValid()
        || m_shownFetched.elapsed() >= 400) {
        m_rows->releaseHeldRows();
        m_shownFetched.start();
    }
    if (!done)
        m_fetchTimer.start();
    m_navigator->updateButtons();
}

void GridView::fetchAllRows()
{
    // Everything is read in one blocking loop and released once. Stopping the timer drops any
    // pending slice.
    m_rows->setHoldFetchedRows(true);
    while (m_rows->canFetchMore(QModelIndex()))
        m_rows->fetchMore(QModelIndex());
    m_rows->setHoldFetchedRows(false);
    m_rows->releaseHeldRows();
    m_fetchTimer.stop();
}

bool GridView::isFetching() const
{
    // Fetched rows that are still held count as fetching until they are released.
    return m_rows->canFetchMore(QModelIndex()) || m_rows->heldRowCount() > 0;
}

} // namespace kx
