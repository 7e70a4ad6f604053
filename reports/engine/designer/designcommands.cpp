/*
 * Implements the undo commands that change the designed layout: inserting, removing, moving and
 * reordering objects, setting properties, adding, removing and moving bands and pages, and
 * replacing the whole report or its variables. Each constructor records where things are now
 * (band, index, geometry, property snapshots) through the DesignDocument lookups. Redo and undo
 * then move unique_ptrs between the layout's containers and the command's held members, so the
 * same addresses come back. Every redo and undo ends with m_doc.notifyChanged(). Stored indexes
 * only hold for the layout state the stack leaves behind, so redo and undo must run in stack
 * order.
 */
#include "reports/engine/designer/designcommands.h"

#include "reports/engine/designer/designdocument.h"

#include <algorithm>

namespace kx {

namespace {

// MoveObjectsCommand reports this id when it has a nonzero merge key. QUndoStack only calls
// mergeWith between commands whose ids are equal and not -1.
enum CommandId { NudgeId = 1 };

// Searches the band by address, moves ownership out and erases the slot, so later objects shift
// down one. If the object is absent it returns nullptr and leaves the band unchanged.
std::unique_ptr<ReportObject> takeObject(ReportBand *band, const ReportObject *object)
{
    for (auto it = band->objects.begin(); it != band->objects.end(); ++it) {
        if (it->get() == object) {
            std::unique_ptr<ReportObject> taken = std::move(*it);
            band->objects.erase(it);
            return taken;
        }
    }
    return nullptr;
}

} // namespace

DesignCommand::DesignCommand(DesignDocument &doc, const QString &text, QUndoCommand *parent)
    : QUndoCommand(text, parent)
    , m_doc(doc)
{ }

// ------------------------------------------------------------------ objects

InsertObjectsCommand::InsertObjectsCommand(DesignDocument &doc,
                                           ReportBand *band,
                                           std::vector<std::unique_ptr<ReportObject>> objects,
                                           const QString &text)
    : DesignCommand(doc, text)
    , m_band(band)
    , m_held(std::move(objects))
{
    // Raw pointers are kept in insertion order before redo moves ownership away. This lets
    // objects() and undo still reach the objects once m_held is empty.
    for (const auto &o : m_held)
        m_objects.append(o.get());
}

// Appends in the given order, so the last one ends up drawn in front. The moved-from null pointers
// are cleared so that undo's push_back starts from an empty m_held.
void InsertObjectsCommand::redo()
{
    for (auto &o : m_held)
        m_band->objects.push_back(std::move(o));
    m_held.clear();
    m_doc.notifyChanged();
}

void InsertObjectsCommand::undo()
{
    // Takes each object out by address wherever it now sits in the band. m_held refills in
    // m_objects order, so the next redo appends them in the same order again.
    for (ReportObject *o : m_objects)
        m_held.push_back(takeObject(m_band, o));
    m_doc.notifyChanged();
}

// The text uses the object's name when there is exactly one object, otherwise the count: three
// objects give "Delete 3 objects".
RemoveObjectsCommand::RemoveObjectsCommand(DesignDocument &doc,
                                           const QList<ReportObject *> &objects)
    : DesignCommand(doc,
                    objects.size() == 1 ? QStringLiteral("Delete %1").arg(objects.first()->name)
                                        : QStringLiteral("Delete %1 objects").arg(objects.size()))
{
    for (ReportObject *o : objects) {
        ReportBand *band = doc.bandOf(o);
        // Objects that are not in the layout get no entry and are neither removed nor restored.
        if (!band)
            continue;
        Entry e;
        e.band = band;
        e.index = doc.objectIndex(o);
        e.object = o;
        m_entries.push_back(std::move(e));
    }
    // Entries are ordered by page index, then band index within the page, then object index. Each
    // band's entries are therefore adjacent and ascending, which both redo and undo rely on.
    std::sort(m_entries.begin(), m_entries.end(), [&doc](const Entry &a, const Entry &b) {
        if (a.band != b.band) {
            const int pa = doc.pageIndex(doc.pageOf(a.band));
            const int pb = doc.pageIndex(doc.pageOf(b.band));
            return pa != pb ? pa < pb : doc.bandIndex(a.band) < doc.bandIndex(b.band);
        }
        return a.index < b.index;
    });
}

void RemoveObjectsCommand::redo()
{
    // Removing from the back keeps the stored indexes valid. In a band A..F, removing B (index 1)
    // and E (index 4) erases index 4 first, so B is still at index 1.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        auto &slot = it->band->objects[static_cast<size_t>(it->index)];
        it->held = std::move(slot);
        it->band->objects.erase(it->band->objects.begin() + it->index);
    }
    m_doc.notifyChanged();
}

void RemoveObjectsCommand::undo()
{
    // Inserting in ascending order puts each object back at its old index. B goes back in at 1
    // first, then E at 4 lands where it was.
    for (Entry &e : m_entries)
        e.band->objects.insert(e.band->objects.begin() + e.index, std::move(e.held));
    m_doc.notifyChanged();
}

MoveObjectsCommand::MoveObjectsCommand(DesignDocument &doc,
                                       const QList<Move> &moves,
                                       const QString &text,
                                       int mergeKey)
    : DesignCommand(doc, text)
    , m_mergeKey(mergeKey)
{
    // Each entry records the current geometry, band and index. A null toBand means the object
    // stays in its band, and objects outside the layout are dropped.
    for (const Move &m : moves) {
        Entry e;
        e.object = m.object;
        e.from = m.object->geometry;
        e.to = m.to;
        e.fromBand = doc.bandOf(m.object);
        e.toBand = m.toBand ? m.toBand : e.fromBand;
        e.fromIndex = doc.objectIndex(m.object);
        if (e.fromBand)
            m_entries.append(e);
    }
    // Objects leave their bands from the back, so that the indexes of the others hold.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        // Comparing band pointers only groups each band's entries together. The order between
        // bands does not matter, only the ascending index within one band does.
        return a.fromBand != b.fromBand ? a.fromBand < b.fromBand : a.fromIndex < b.fromIndex;
    });
}

void MoveObjectsCommand::redo()
{
    // This vector runs parallel to m_entries. A slot stays null for an entry that keeps its band.
    std::vector<std::unique_ptr<ReportObject>> moving(static_cast<size_t>(m_entries.size()));
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const Entry &e = m_entries.at(i);
        if (e.toBand != e.fromBand)
            moving[static_cast<size_t>(i)] = takeObject(e.fromBand, e.object);
    }
    // Moved objects are appended to the end of their target band in entry order. Geometry is set
    // for every entry, whether it changed band or not.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        if (moving[static_cast<size_t>(i)])
            e.toBand->objects.push_back(std::move(moving[static_cast<size_t>(i)]));
        e.object->geometry = e.to;
    }
    m_doc.notifyChanged();
}

void MoveObjectsCommand::undo()
{
    std::vector<std::unique_ptr<ReportObject>> moving(static_cast<size_t>(m_entries.size()));
    // Objects that changed band are taken out of their target band by address.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        if (e.toBand != e.fromBand)
            moving[static_cast<size_t>(i)] = takeObject(e.toBand, e.object);
    }
    // Because entries are ascending by index within each band, reinserting forward restores each
    // object to fromIndex. Objects that stayed never left their places.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        if (moving[static_cast<size_t>(i)])
            e.fromBand->objects.insert(e.fromBand->objects.begin() + e.fromIndex,
                                       std::move(moving[static_cast<size_t>(i)]));
        e.object->geometry = e.from;
    }
    m_doc.notifyChanged();
}

int MoveObjectsCommand::id() const
{
    // A merge key of 0 gives -1, so the stack never merges such a command.
    return m_mergeKey != 0 ? NudgeId : -1;
}

// The cast holds because only this class returns NudgeId here. Merging needs the same key, count
// and text, and the same objects in the same order, with no band changes in either command.
bool MoveObjectsCommand::mergeWith(const QUndoCommand *other)
{
    const auto *o = static_cast<const MoveObjectsCommand *>(other);
    if (o->m_mergeKey != m_mergeKey || o->m_entries.size() != m_entries.size()
        || o->text() != text())
        return false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &a = m_entries.at(i);
        const Entry &b = o->m_entries.at(i);
        if (a.object != b.object || a.toBand != a.fromBand || b.toBand != b.fromBand)
            return false;
    }
    // This command keeps its own from and takes the other's to, so one undo returns to the state
    // before the first nudge. Moving x from 10 to 11 and then 11 to 12 merges into 10 to 12.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_entries[i].to = o->m_entries.at(i).to;
    return true;
}

// ------------------------------------------------------------------ properties

SetPropertyCommand::SetPropertyCommand(DesignDocument &doc,
                                       const QList<PropertyTarget> &targets,
                                       const PropertyDef &property,
                                       const QVariant &value,
                                       QUndoCommand *parent)
    : DesignCommand(doc, QStringLiteral("Change %1").arg(property.label.toLower()), parent)
    , m_targets(targets)
    , m_property(property)
    , m_value(value)
{
    // Every target is snapshotted at construction, so the command must be created before anything
    // changes the targets.
    for (const PropertyTarget &t : m_targets)
        m_before.append(propertySnapshot(t));
}

void SetPropertyCommand::redo()
{
    // Only the first redo calls PropertyDef::set and records the after snapshots, index-aligned
    // with m_targets. Later redos restore those snapshots instead of setting the value again.
    if (!m_done) {
        for (const PropertyTarget &t : m_targets) {
            m_property.set(t, m_value);
            m_after.append(propertySnapshot(t));
        }
        m_done = true;
    } else {
        for (qsizetype i = 0; i < m_targets.size(); ++i)
            restorePropertySnapshot(m_targets.at(i), m_after.at(i));
    }
    m_doc.notifyChanged();
}

void SetPropertyCommand::undo()
{
    // Restores each target's full before snapshot, which also undoes other properties that set
    // changed as a side effect.
    for (qsizetype i = 0; i < m_targets.size(); ++i)
        restorePropertySnapshot(m_targets.at(i), m_before.at(i));
    m_doc.notifyChanged();
}

// ------------------------------------------------------------------ bands

AddBandCommand::AddBandCommand(DesignDocument &doc,
                               ReportPage *page,
                               int index,
                               std::unique_ptr<ReportBand> band,
                               const QString &text)
    : DesignCommand(doc, text)
    , m_page(page)
    , m_index(qBound(0, index, static_cast<int>(page->bands.size())))
    , m_held(std::move(band))
    , m_band(m_held.get())
{ }

// The index was clamped at construction to 0..size: index 10 on a page with 3 bands becomes 3,
// which appends the band.
void AddBandCommand::redo()
{
    m_page->bands.insert(m_page->bands.begin() + m_index, std::move(m_held));
    m_doc.notifyChanged();
}

void AddBandCommand::undo()
{
    // Assumes the band is still at m_index, which holds when commands run in stack order.
    m_held = std::move(m_page->bands[static_cast<size_t>(m_index)]);
    m_page->bands.erase(m_page->bands.begin() + m_index);
    m_doc.notifyChanged();
}

// The page and index are taken at construction, while the band is still in the layout.
RemoveBandCommand::RemoveBandCommand(DesignDocument &doc, ReportBand *band)
    : DesignCommand(doc, QStringLiteral("Delete band %1").arg(band->name))
    , m_page(doc.pageOf(band))
    , m_index(doc.bandIndex(band))
    , m_band(band)
{ }

// The band keeps its address in m_held until undo inserts it back at the same index.
void RemoveBandCommand::redo()
{
    m_held = std::move(m_page->bands[static_cast<size_t>(m_index)]);
    m_page->bands.erase(m_page->bands.begin() + m_index);
    m_doc.notifyChanged();
}

void RemoveBandCommand::undo()
{
    m_page->bands.insert(m_page->bands.begin() + m_index, std::move(m_held));
    m_doc.notifyChanged();
}

// m_to is clamped to 0..size-1 because it indexes the list after the band has been erased. With 4
// bands, toIndex 9 becomes 3, which is the last place.
MoveBandCommand::MoveBandCommand(DesignDocument &doc, ReportBand *band, int toIndex)
    : DesignCommand(doc, QStringLiteral("Move band %1").arg(band->name))
    , m_page(doc.pageOf(band))
    , m_band(band)
    , m_from(doc.bandIndex(band))
    , m_to(qBound(0, toIndex, static_cast<int>(m_page->bands.size()) - 1))
{ }

// Erasing and then inserting at "to" leaves the band exactly at index "to". Undo swaps the
// arguments, so the band moves back from m_to to m_from.
void MoveBandCommand::move(int from, int to)
{
    std::unique_ptr<ReportBand> b = std::move(m_page->bands[static_cast<size_t>(from)]);
    m_page->bands.erase(m_page->bands.begin() + from);
    m_page->bands.insert(m_page->bands.begin() + to, std::move(b));
    m_doc.notifyChanged();
}

void MoveBandCommand::redo()
{
    move(m_from, m_to);
}

void MoveBandCommand::undo()
{
    move(m_to, m_from);
}

// ------------------------------------------------------------------ pages

AddPageCommand::AddPageCommand(DesignDocument &doc, int index, std::unique_ptr<ReportPage> page)
    : DesignCommand(doc, QStringLiteral("Add page %1").arg(page->name))
    , m_index(qBound(0, index, static_cast<int>(doc.report().pages.size())))
    , m_held(std::move(page))
    , m_page(m_held.get())
{ }

// The insert index was clamped against the report's page count at construction.
void AddPageCommand::redo()
{
    auto &pages = m_doc.report().pages;
    pages.insert(pages.begin() + m_index, std::move(m_held));
    m_doc.notifyChanged();
}

void AddPageCommand::undo()
{
    auto &pages = m_doc.report().pages;
    // Undo takes the page back out of m_index, so the same page object stays alive in m_held.
    m_held = std::move(pages[static_cast<size_t>(m_index)]);
    pages.erase(pages.begin() + m_index);
    m_doc.notifyChanged();
}

RemovePageCommand::RemovePageCommand(DesignDocument &doc, ReportPage *page)
    : DesignCommand(doc, QStringLiteral("Delete page %1").arg(page->name))
    , m_index(doc.pageIndex(page))
    , m_page(page)
{ }

void RemovePageCommand::redo()
{
    auto &pages = m_doc.report().pages;
    // The removed page, with its bands and objects, is held so that undo restores the same
    // addresses.
    m_held = std::move(pages[static_cast<size_t>(m_index)]);
    pages.erase(pages.begin() + m_index);
    m_doc.notifyChanged();
}

void RemovePageCommand::undo()
{
    auto &pages = m_doc.report().pages;
    pages.insert(pages.begin() + m_index, std::move(m_held));
    m_doc.notifyChanged();
}

// ------------------------------------------------------------------ whole report

ReplaceReportCommand::ReplaceReportCommand(DesignDocument &doc,
                                           const ReportDocument &layout,
                                           const QString &text)
    : DesignCommand(doc, text)
    , m_other(layout)
{ }

// Exchanges title, description, variables and pages with m_other, so redo and undo are the same
// operation. After redo, m_other holds the previous layout. Other ReportDocument fields are left
// alone.
void ReplaceReportCommand::swap()
{
    ReportDocument &r = m_doc.report();
    std::swap(r.title, m_other.title);
    std::swap(r.description, m_other.description);
    std::swap(r.variables, m_other.variables);
    std::swap(r.pages, m_other.pages);
    m_doc.notifyChanged();
}

void ReplaceReportCommand::redo()
{
    swap();
}

void ReplaceReportCommand::undo()
{
    swap();
}

// The current variables are copied at construction as the undo state.
SetVariablesCommand::SetVariablesCommand(DesignDocument &doc,
                                         const QList<ReportVariable> &variables)
    : DesignCommand(doc, QStringLiteral("Edit variables"))
    , m_before(doc.report().variables)
    , m_after(variables)
{ }

void SetVariablesCommand::redo()
{
    m_doc.report().variables = m_after;
    m_doc.notifyChanged();
}

void SetVariablesCommand::undo()
{
    m_doc.report().variables = m_before;
    m_doc.notifyChanged();
}

ZOrderCommand::ZOrderCommand(DesignDocument &doc,
                             const QList<ReportObject *> &objects,
                             bool toFront)
    : DesignCommand(doc,
                    toFront ? QStringLiteral("Bring to front") : QStringLiteral("Send to back"))
{
    // Collects each distinct band of the given objects in first-seen order, ignoring objects that
    // are not in the layout.
    QList<ReportBand *> bands;
    for (ReportObject *o : objects) {
        ReportBand *b = doc.bandOf(o);
        if (b && !bands.contains(b))
            bands.append(b);
    }
    for (ReportBand *b : bands) {
        Order order;
        order.band = b;
        QList<ReportObject *> moved;
        QList<ReportObject *> rest;
        // before is the band's whole current order. moved and rest keep their relative order: with
        // A,B,C,D and B,D chosen, to front gives A,C,B,D and to back gives B,D,A,C.
        for (const auto &o : b->objects) {
            order.before.append(o.get());
            (objects.contains(o.get()) ? moved : rest).append(o.get());
        }
        order.after = toFront ? rest + moved : moved + rest;
        m_orders.append(order);
    }
}

// order must list every object of the band, because the rebuilt vector replaces the band's list.
void ZOrderCommand::apply(ReportBand *band, const QList<ReportObject *> &order)
{
    std::vector<std::unique_ptr<ReportObject>> sorted;
    for (ReportObject *o : order)
        sorted.push_back(takeObject(band, o));
    band->objects = std::move(sorted);
}

void ZOrderCommand::redo()
{
    for (const Order &o : m_orders)
        apply(o.band, o.after);
    m_doc.notifyChanged();
}

void ZOrderCommand::undo()
{
    for (const Order &o : m_orders)
        apply(o.band, o.before);
    m_doc.notifyChanged();
}

} // namespace kx
