/*
 * Keeps the designed layout, its undo stack and the report data sources, and answers where pages,
 * bands and objects sit by walking the page, band and object tree by address. Lookups are linear
 * searches that return -1 or nullptr when nothing matches, and the commands call them at
 * construction. changed() is emitted by notifyChanged(), by reset() and whenever the stack's clean
 * state flips. Naming helpers give case-insensitive uniqueness across bands and objects.
 */
#include "reports/engine/designer/designdocument.h"

#include "reports/engine/reportdatasource.h"

namespace kx {

DesignDocument::DesignDocument(QObject *parent)
    : QObject(parent)
{
    // Views also learn when undo or save reaches or leaves the clean state, so a modified mark can
    // follow isModified().
    connect(&m_stack, &QUndoStack::cleanChanged, this, &DesignDocument::changed);
}

DesignDocument::~DesignDocument()
{
    // Commands refer to the layout; they go first, without telling views that are going too.
    blockSignals(true);
    // Without blocking, clearing the stack could emit cleanChanged during destruction.
    m_stack.blockSignals(true);
    m_stack.clear();
}

// The stack is cleared before the layout is replaced, so no command still points into the old
// pages, bands or objects.
void DesignDocument::reset(const ReportDocument &layout)
{
    m_stack.clear();
    m_report = layout;
    // The new layout counts as saved, so isModified() is false until the next push.
    m_stack.setClean();
    emit changed();
}

ReportDataSource *DesignDocument::dataSource(const QString &userName) const
{
    // Returns the first source with the user name. Later sources with the same name cannot be
    // reached through this lookup.
    for (ReportDataSource *s : m_sources) {
        if (s->userName() == userName)
            return s;
    }
    return nullptr;
}

QStringList DesignDocument::dataSetNames() const
{
    QStringList names;
    // Each user name appears once, in source order, compared with regard to case.
    for (ReportDataSource *s : m_sources) {
        if (!names.contains(s->userName()))
            names.append(s->userName());
    }
    return names;
}

int DesignDocument::pageIndex(const ReportPage *page) const
{
    for (size_t i = 0; i < m_report.pages.size(); ++i) {
        if (m_report.pages[i].get() == page)
            return static_cast<int>(i);
    }
    return -1;
}

ReportPage *DesignDocument::pageOf(const ReportBand *band) const
{
    for (const auto &p : m_report.pages) {
        for (const auto &b : p->bands) {
            if (b.get() == band)
                return p.get();
        }
    }
    return nullptr;
}

int DesignDocument::bandIndex(const ReportBand *band) const
{
    // An unknown band gives -1 because pageOf returns nullptr.
    if (const ReportPage *p = pageOf(band)) {
        for (size_t i = 0; i < p->bands.size(); ++i) {
            if (p->bands[i].get() == band)
                return static_cast<int>(i);
        }
    }
    return -1;
}

ReportBand *DesignDocument::bandOf(const ReportObject *object) const
{
    if (!object)
        return nullptr;
    for (const auto &p : m_report.pages) {
        for (const auto &b : p->bands) {
            for (const auto &o : b->objects) {
                if (o.get() == object)
                    return b.get();
            }
        }
    }
    return nullptr;
}

int DesignDocument::objectIndex(const ReportObject *object) const
{
    if (const ReportBand *b = bandOf(object)) {
        for (size_t i = 0; i < b->objects.size(); ++i) {
            if (b->objects[i].get() == object)
                return static_cast<int>(i);
        }
    }
    return -1;
}

// An empty name never counts as taken. except skips one band or object, so an item being renamed
// does not collide with itself. Page names are not checked.
bool DesignDocument::nameTaken(const QString &name, const void *except) const
{
    if (name.isEmpty())
        return false;
    for (const auto &p : m_report.pages) {
        for (const auto &b : p->bands) {
            if (b.get() != except && b->name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
            for (const auto &o : b->objects) {
                if (o.get() != except && o->name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
    }
    return false;
}

QString DesignDocument::uniqueName(const QString &stem, const QStringList &alsoTaken) const
{
    // Tries stem1, stem2 and so on. If Memo1 and memo2 are taken, Memo3 comes back. alsoTaken
    // covers names reserved but not yet in the layout.
    for (int n = 1;; ++n) {
        const QString candidate = stem + QString::number(n);
        if (!nameTaken(candidate) && !alsoTaken.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

QString DesignDocument::objectStem(const ReportObject &object)
{
    switch (object.kind()) {
    case ReportObject::Kind::Text:
        return QStringLiteral("Memo");
    case ReportObject::Kind::Line:
        return QStringLiteral("Line");
    case ReportObject::Kind::Rect:
        return QStringLiteral("Rect");
    case ReportObject::Kind::Picture:
        return QStringLiteral("Picture");
    }
    // Kinds not listed in the switch get "Object".
    return QStringLiteral("Object");
}

QString DesignDocument::bandStem(BandType type)
{
    // Upper-cases only the first letter of bandTypeName. An empty name stays empty.
    QString name = bandTypeName(type);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

QString DesignDocument::bandTitle(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("Report Title");
    case BandType::PageHeader:
        return QStringLiteral("Page Header");
    case BandType::ColumnHeader:
        return QStringLiteral("Column Header");
    case BandType::MasterData:
        return QStringLiteral("Master Data");
    case BandType::DetailData:
        return QStringLiteral("Detail Data");
    case BandType::GroupHeader:
        return QStringLiteral("Group Header");
    case BandType::GroupFooter:
        return QStringLiteral("Group Footer");
    case BandType::MasterFooter:
        return QStringLiteral("Master Footer");
    case BandType::PageFooter:
        return QStringLiteral("Page Footer");
    case BandType::ReportSummary:
        return QStringLiteral("Report Summary");
    }
    // Band types not listed in the switch get an empty title.
    return QString();
}

} // namespace kx
