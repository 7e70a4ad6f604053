/*
 * Turns the filtered flat row list into a tree of groups for a grid view. rebuild reads one key
 * per row and group column. build splits each node's inclusive flat-row range into runs of equal
 * keys, level by level, so last-level groups address data rows by offset from their first flat
 * row. Every index stores its parent's Node as internal pointer, and the row number inside that
 * node tells group, data and footer rows apart. Source changes become full resets, counted through
 * m_resetDepth, or plain row inserts and removes when ungrouped. m_generation invalidates the
 * summaries cached in each Node.
 */
#include "shell/grid/gridgroupproxy.h"

#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridsummary.h"

#include <algorithm>

namespace kx {

struct GridGroupProxy::Node
{
    Node *parent = nullptr;
    // Index among the parent's groups, used by parent() to rebuild a group's own index.
    int row = 0; // row in the parent
    int level = -1; // -1 for the root
    // Inclusive range; with no rows the root keeps last = -1, giving a count of 0.
    int first = 0; // range of flat rows
    int last = -1;
    QVariant value;
    QString text;
    std::vector<std::unique_ptr<Node>> groups;
    // Compared with m_generation. It is mutable because summaries are filled lazily from const
    // methods.
    mutable int generation = -1;
    mutable QVector<double> footerValues;
    mutable QVector<double> rowValues;
};

GridGroupProxy::GridGroupProxy(GridFilterProxy *rows, QObject *parent)
    : QAbstractItemModel(parent)
    , m_rows(rows)
    , m_root(std::make_unique<Node>())
{
    // A zero-interval single-shot timer runs one full reset and rebuild from the event loop, used
    // after rows are appended at the end.
    m_deferred.setSingleShot(true);
    m_deferred.setInterval(0);
    connect(&m_deferred, &QTimer::timeout, this, [this] {
        beginReset();
        endReset();
    });
    using M = QAbstractItemModel;
    connect(rows, &M::modelAboutToBeReset, this, &GridGroupProxy::beginReset);
    connect(rows, &M::modelReset, this, &GridGroupProxy::endReset);
    // A layout change reorders rows, and group ranges depend on row order, so it is handled as a
    // reset.
    connect(rows, &M::layoutAboutToBeChanged, this, &GridGroupProxy::beginReset);
    connect(rows, &M::layoutChanged, this, &GridGroupProxy::endReset);
    connect(rows, &M::rowsAboutToBeInserted, this, &GridGroupProxy::onRowsAboutToBeInserted);
    connect(rows, &M::rowsInserted, this, &GridGroupProxy::onRowsInserted);
    connect(rows, &M::rowsAboutToBeRemoved, this, &GridGroupProxy::onRowsAboutToBeRemoved);
    connect(rows, &M::rowsRemoved, this, &GridGroupProxy::onRowsRemoved);
    connect(rows, &M::dataChanged, this, &GridGroupProxy::onDataChanged);
    rebuild();
}

GridGroupProxy::~GridGroupProxy() = default;

void GridGroupProxy::beginReset()
{
    // Only the outermost begin emits beginResetModel.
    if (m_resetDepth++ == 0)
        beginResetModel();
}

void GridGroupProxy::endReset()
{
    // An end with no open begin is ignored, and inner ends only decrement. The outermost end
    // rebuilds before endResetModel so views read the new tree. The pending deferred rebuild is
    // stopped because this one already covers appended rows.
    if (m_resetDepth == 0 || --m_resetDepth > 0)
        return;
    m_deferred.stop();
    rebuild();
    endResetModel();
}

void GridGroupProxy::setGroupColumns(const QList<int> &columns)
{
    beginReset();
    m_groupColumns = columns;
    endReset();
}

void GridGroupProxy::setFooterSummaries(const QList<GridSummaryDecl> &items)
{
    beginReset();
    m_footerItems = items;
    endReset();
}

void GridGroupProxy::setRowSummaries(const QList<GridSummaryDecl> &items)
{
    beginReset();
    m_rowItems = items;
    endReset();
}

void GridGroupProxy::setFootersShown(bool shown)
{
    // Unlike the other setters, this one skips the reset when the value doesn't change.
    if (shown == m_showFooters)
        return;
    beginReset();
    m_showFooters = shown;
    endReset();
}

// --- Building ---------------------------------------------------------------------------------

void GridGroupProxy::rebuild()
{
    // Replacing the root frees every old Node, so indexes made before a rebuild must not be used;
    // the surrounding reset tells views to drop them.
    m_root = std::make_unique<Node>();
    m_root->last = m_rows->rowCount() - 1;
    // Bumping the generation makes every cached summary recompute on its next use.
    ++m_generation;
    if (m_groupColumns.isEmpty() || m_root->last < 0)
        return;
    // Keys are computed once per level and row (2 group columns × 1000 rows = 2000 keys), so build
    // compares keys rather than re-reading values.
    std::vector<std::vector<GridKey>> keys(m_groupColumns.size());
    for (int l = 0; l < m_groupColumns.size(); ++l) {
        keys[l].resize(m_root->last + 1);
        for (int r = 0; r <= m_root->last; ++r)
            keys[l][r] = GridKey::from(m_rows->rawValue(r, m_groupColumns[l]));
    }
    build(m_root.get(), 0, keys);
}

void GridGroupProxy::build(Node *node, int level, const std::vector<std::vector<GridKey>> &keys)
{
    const std::vector<GridKey> &k = keys[level];
    const int column = m_groupColumns[level];
    int start = node->first;
    // r runs one past last so the final run closes. Keys A A B on rows 0..2: r=1 continues, r=2
    // closes 0..1, and r=3 closes 2..2. Only adjacent equal keys merge, so rows must already be
    // sorted by the group columns.
    for (int r = node->first + 1; r <= node->last + 1; ++r) {
        if (r <= node->last && k[r] == k[start])
            continue;
        auto g = std::make_unique<Node>();
        g->parent = node;
        // Set before the push, the size equals the index the group will get.
        g->row = int(node->groups.size());
        g->level = level;
        g->first = start;
        g->last = r - 1;
        // The value and text of a group come from the first row of its run.
        g->value = m_rows->rawValue(start, column);
        g->text = m_rows->displayText(start, column);
        if (level + 1 < m_groupColumns.size())
            build(g.get(), level + 1, keys);
        node->groups.push_back(std::move(g));
        start = r;
    }
}

// --- Tree navigation --------------------------------------------------------------------------

bool GridGroupProxy::hasSubgroups(const Node *n) const
{
    // Nodes above the last group level hold groups, and last-level nodes hold data rows. The
    // root's level -1 makes it hold groups whenever any column groups.
    return n->level + 1 < m_groupColumns.size();
}

int GridGroupProxy::childCount(const Node *n) const
{
    if (n == m_root.get() && m_groupColumns.isEmpty())
        return m_rows->rowCount();
    const int items = hasSubgroups(n) ? int(n->groups.size()) : n->last - n->first + 1;
    // Each group, but not the root, gets a footer as its last child. A last-level group over rows
    // 10..14 with footers shown has 6 children.
    return items + (n != m_root.get() && footersShown() ? 1 : 0);
}

GridGroupProxy::Node *GridGroupProxy::parentNode(const QModelIndex &index) const
{
    // The pointer is the parent's node, not the item's own.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

GridGroupProxy::Node *GridGroupProxy::groupNode(const QModelIndex &index) const
{
    const Node *p = parentNode(index);
    // Only rows inside the parent's group list are groups; data rows, footer rows and the root
    // give nullptr.
    if (!p || !hasSubgroups(p) || index.row() >= int(p->groups.size()))
        return nullptr;
    return p->groups[index.row()].get();
}

GridRowKind GridGroupProxy::kindOf(const QModelIndex &index) const
{
    const Node *p = parentNode(index);
    if (!p || (p == m_root.get() && m_groupColumns.isEmpty()))
        return GridRowKind::Data;
    if (hasSubgroups(p))
        return index.row() < int(p->groups.size()) ? GridRowKind::Group : GridRowKind::GroupFooter;
    // For first=10 and last=14, rows 0..4 are data rows and row 5 is the footer.
    return index.row() <= p->last - p->first ? GridRowKind::Data : GridRowKind::GroupFooter;
}

int GridGroupProxy::flatRowOf(const QModelIndex &index) const
{
    if (!index.isValid() || kindOf(index) != GridRowKind::Data)
        return -1;
    const Node *p = parentNode(index);
    return p == m_root.get() ? index.row() : p->first + index.row();
}

QModelIndex GridGroupProxy::indexOfFlatRow(int flatRow, int column) const
{
    if (flatRow < 0 || flatRow >= m_rows->rowCount())
        return QModelIndex();
    if (m_groupColumns.isEmpty())
        return index(flatRow, column);
    const Node *n = m_root.get();
    // Rows appended but not yet regrouped lie beyond the root's range and get no index until the
    // deferred rebuild.
    if (flatRow > n->last)
        return QModelIndex();
    while (hasSubgroups(n)) {
        // upper_bound finds the first group starting after flatRow, and the group before it holds
        // the row. For groups starting at 0, 5 and 9, row 7 lands on 9, then steps back to the
        // group at 5.
        auto it
            = std::upper_bound(n->groups.begin(), n->groups.end(), flatRow,
                               [](int r, const std::unique_ptr<Node> &g) { return r < g->first; });
        if (it == n->groups.begin())
            return QModelIndex();
        n = (it - 1)->get();
    }
    return createIndex(flatRow - n->first, column, const_cast<Node *>(n));
}

QStringList GridGroupProxy::groupPath(const QModelIndex &groupIndex) const
{
    QStringList path;
    // Walks up to the root, prepending each group's display text.
    for (const Node *n = groupNode(groupIndex); n && n != m_root.get(); n = n->parent)
        path.prepend(n->text);
    return path;
}

QModelIndex GridGroupProxy::indexOfGroupPath(const QStringList &path) const
{
    const Node *n = m_root.get();
    QModelIndex idx;
    for (const QString &text : path) {
        if (!hasSubgroups(n))
            return QModelIndex();
        // Matches by text, taking the first group with that text.
        auto it = std::find_if(n->groups.begin(), n->groups.end(),
                               [&text](const std::unique_ptr<Node> &g) { return g->text == text; });
        if (it == n->groups.end())
            return QModelIndex();
        // A group's index lives in its parent node, at column 0.
        idx = createIndex((*it)->row, 0, const_cast<Node *>(n));
        n = it->get();
    }
    return idx;
}

QModelIndex GridGroupProxy::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 carries children.
    if (row < 0 || column < 0 || column >= columnCount() || parent.column() > 0)
        return QModelIndex();
    // Data and footer rows have no groupNode, so they have no children.
    const Node *n = parent.isValid() ? groupNode(parent) : m_root.get();
    if (!n || row >= childCount(n))
        return QModelIndex();
    return createIndex(row, column, const_cast<Node *>(n));
}

QModelIndex GridGroupProxy::parent(const QModelIndex &child) const
{
    const Node *p = parentNode(child);
    if (!p || p == m_root.get())
        return QModelIndex();
    return createIndex(p->row, 0, p->parent);
}

int GridGroupProxy::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node *n = parent.isValid() ? groupNode(parent) : m_root.get();
    return n ? childCount(n) : 0;
}

int GridGroupProxy::columnCount(const QModelIndex &) const
{
    return m_rows->columnCount();
}

bool GridGroupProxy::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// --- Data -------------------------------------------------------------------------------------

void GridGroupProxy::ensureSummaries(const Node *n) const
{
    if (n->generation == m_generation)
        return;
    auto fill = [this, n](const QList<GridSummaryDecl> &items, QVector<double> &out) {
        out.resize(items.size());
        for (int i = 0; i < items.size(); ++i)
            out[i] = GridSummary::compute(*m_rows, items[i].kind,
                                          m_rows->columnOfField(items[i].field), n->first, n->last);
    };
    fill(m_footerItems, n->footerValues);
    fill(m_rowItems, n->rowValues);
    n->generation = m_generation;
}

double GridGroupProxy::groupSummaryValue(const QModelIndex &index, int item, bool footer) const
{
    // A group row uses its own node, while footer and data rows use their parent group. The root,
    // including ungrouped data rows, yields 0.
    const Node *n = kindOf(index) == GridRowKind::Group ? groupNode(index) : parentNode(index);
    if (!n || n == m_root.get())
        return 0;
    ensureSummaries(n);
    const QVector<double> &v = footer ? n->footerValues : n->rowValues;
    return item >= 0 && item < v.size() ? v[item] : 0;
}

QString GridGroupProxy::groupSummaryText(const QModelIndex &index, int item, bool footer) const
{
    const QList<GridSummaryDecl> &items = footer ? m_footerItems : m_rowItems;
    if (item < 0 || item >= items.size())
        return QString();
    return GridSummary::format(items[item].format, groupSummaryValue(index, item, footer));
}

QString GridGroupProxy::groupRowText(const Node *n) const
{
    const QString caption
        = m_rows->headerData(m_groupColumns[n->level], Qt::Horizontal, Qt::DisplayRole).toString();
    // This produces "Caption : value", followed by " (s1, s2)" when there are group-row summaries.
    QString text = caption + QStringLiteral(" : ") + n->text;
    if (!m_rowItems.isEmpty()) {
        ensureSummaries(n);
        QStringList parts;
        for (int i = 0; i < m_rowItems.size(); ++i)
            parts << GridSummary::format(m_rowItems[i].format, n->rowValues[i]);
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return text;
}

QString GridGroupProxy::footerText(const Node *n, int column) const
{
    ensureSummaries(n);
    QStringList texts;
    // Several footer items on one column stack as separate lines.
    for (int i = 0; i < m_footerItems.size(); ++i)
        if (m_rows->columnOfField(m_footerItems[i].field) == column)
            texts << GridSummary::format(m_footerItems[i].format, n->footerValues[i]);
    return texts.join(QLatin1Char('\n'));
}

QVariant GridGroupProxy::data(const QModelIndex &index, int role) const
{
    // An index from another model is refused.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const GridRowKind kind = kindOf(index);
    if (role == GridRole::RowKind)
        return int(kind);
    // Data rows forward every role to the flat proxy's row.
    if (kind == GridRowKind::Data)
        return m_rows->index(flatRowOf(index), index.column()).data(role);
    const Node *n = kind == GridRowKind::Group ? groupNode(index) : parentNode(index);
    switch (role) {
    // Group and footer rows have no flat or source row.
    case GridRole::SourceRow:
    case GridRole::FlatRow:
        return -1;
    case GridRole::GroupLevel:
        return n->level;
    case GridRole::GroupColumn:
        return m_groupColumns[n->level];
    case GridRole::GroupValue:
        return n->value;
    case GridRole::GroupRowCount:
        return n->last - n->first + 1;
    case Qt::DisplayRole:
        if (kind == GridRowKind::Group)
            return index.column() == 0 ? QVariant(groupRowText(n)) : QVariant();
        return footerText(n, index.column());
    case GridRole::SummaryValue:
        // Uses the first footer item placed on this column.
        for (int i = 0; i < m_footerItems.size(); ++i)
            if (m_rows->columnOfField(m_footerItems[i].field) == index.column()) {
                ensureSummaries(n);
                return n->footerValues[i];
            }
        return QVariant();
    default:
        return QVariant();
    }
}

bool GridGroupProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int flat = flatRowOf(index);
    // Only data rows are editable; group and footer rows give -1 and return false.
    return flat >= 0 && m_rows->setData(m_rows->index(flat, index.column()), value, role);
}

QVariant GridGroupProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_rows->headerData(section, orientation, role);
}

Qt::ItemFlags GridGroupProxy::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const GridRowKind kind = kindOf(index);
    if (kind == GridRowKind::Data)
        return m_rows->flags(m_rows->index(flatRowOf(index), index.column()));
    // Footers can't be selected, and group rows are selectable but not editable.
    if (kind == GridRowKind::GroupFooter)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// --- Changes of the flat list -----------------------------------------------------------------

void GridGroupProxy::onRowsAboutToBeInserted(const QModelIndex &, int first, int last)
{
    if (m_groupColumns.isEmpty()) {
        // Ungrouped, an insert maps one to one onto top-level rows.
        beginInsertRows(QModelIndex(), first, last);
        return;
    }
    // Rows appended behind the built groups leave the tree valid; regroup them later.
    m_insertAtEnd = first >= m_rows->rowCount() && m_resetDepth == 0;
    if (!m_insertAtEnd)
        beginReset();
}

void GridGroupProxy::onRowsInserted(const QModelIndex &, int, int)
{
    if (m_groupColumns.isEmpty()) {
        // Keeps the root's range and cached summaries in step with the flat list.
        m_root->last = m_rows->rowCount() - 1;
        ++m_generation;
        endInsertRows();
    } else if (m_insertAtEnd) {
        m_insertAtEnd = false;
        m_deferred.start();
    } else {
        endReset();
    }
}

void GridGroupProxy::onRowsAboutToBeRemoved(const QModelIndex &, int first, int last)
{
    // When grouped, removal shifts group ranges, so it always resets.
    if (m_groupColumns.isEmpty())
        beginRemoveRows(QModelIndex(), first, last);
    else
        beginReset();
}

void GridGroupProxy::onRowsRemoved()
{
    if (m_groupColumns.isEmpty()) {
        m_root->last = m_rows->rowCount() - 1;
        ++m_generation;
        endRemoveRows();
    } else {
        endReset();
    }
}

void GridGroupProxy::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Any changed value can change a summary, so every cache is invalidated.
    ++m_generation;
    const int lastColumn = columnCount() - 1;
    if (m_groupColumns.isEmpty()) {
        emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), lastColumn));
        return;
    }
    // A range of 257 rows (0..256, difference 256) is still handled row by row; larger ranges send
    // one layout change.
    if (bottomRight.row() - topLeft.row() > 256) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
        return;
    }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        QModelIndex idx = indexOfFlatRow(r);
        // Rows appended but not yet regrouped have no index yet.
        if (!idx.isValid())
            continue;
        emit dataChanged(idx, idx.siblingAtColumn(lastColumn));
        // The summaries of every enclosing group change with the row.
        for (QModelIndex g = idx.parent(); g.isValid(); g = g.parent()) {
            emit dataChanged(g, g.siblingAtColumn(lastColumn));
            if (footersShown()) {
                // The footer is the last child of g.
                const QModelIndex f = index(rowCount(g) - 1, 0, g);
                emit dataChanged(f, f.siblingAtColumn(lastColumn));
            }
        }
    }
}

} // namespace kx
