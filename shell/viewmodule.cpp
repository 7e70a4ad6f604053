/*
 * Works out which ViewModule serves a tag, and layers the modules' own view declarations over the
 * built-in catalogue. ViewModuleRegistry::add records each tag a module claims in a map and
 * appends its views, so a later declaration of the same tag replaces the earlier one. View, detail
 * and level lookups try the modules' views first and fall back to the catalogue's free functions.
 * Module lookup tries the tag, then its master view's tag, then a module that changes nothing.
 * ViewState reads fields through a helper that gives a null QVariant whenever no row can be read.
 */
#include "shell/viewmodule.h"

#include "data/dataset.h"
#include "shell/tfrmfabrikxmain.h"

namespace kx {

namespace {

// Returns a null QVariant unless the dataset exists, is active, has a current row and has the
// field, so callers may ask before any row is focused.
QVariant rowValue(const Dataset *rows, const QString &field)
{
    if (!rows || !rows->isActive() || rows->currentRow() < 0 || rows->fieldIndex(field) < 0)
        return {};
    return rows->value(field);
}

// The shell's defaults: a module that changes nothing.
class ShellDefaults : public ViewModule
{
public:
    QList<ViewTag> tags() const override { return {}; }
};

// The log-in's change-password window, opened from its navigation item like an editor.
class ChangePasswordModule : public ViewModule
{
public:
    QList<ViewTag> tags() const override { return {ViewTag::ChangePassword}; }
    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override
    {
        if (auto *w = qobject_cast<Tfrmfabrikxmain *>(request.owner))
            w->changePasswordClick();
    }
};

} // namespace

QVariant ViewState::value(const QString &field) const
{
    return rowValue(focusedRows, field);
}

QVariant ViewState::headerValue(const QString &field) const
{
    return rowValue(header, field);
}

PrintRequest ViewState::defaultPrintRequest() const
{
    PrintRequest r;
    r.slot = reportSlot;
    r.folder = folder;
    // With no focused row or no KEYID field, value() is null and toLongLong() gives 0.
    r.key = value(QStringLiteral("KEYID")).toLongLong();
    return r;
}

ViewModuleRegistry::ViewModuleRegistry()
    : m_defaults(std::make_unique<ShellDefaults>())
{
    // Registered before anything the program adds, so a later module claiming the same tag
    // replaces it in the tag map.
    add<ChangePasswordModule>();
}

ViewModuleRegistry::~ViewModuleRegistry() = default;

ViewModule &ViewModuleRegistry::add(std::unique_ptr<ViewModule> module)
{
    // The reference is taken before the pointer moves into m_modules; only the pointer moves, so
    // the reference stays valid.
    ViewModule &m = *module;
    for (ViewTag tag : m.tags())
        m_byTag.insert(tagNumber(tag), &m);
    for (ViewDecl &v : m.views()) {
        // A view declared again replaces the earlier declaration.
        std::erase_if(m_views, [&](const ViewDecl &old) { return old.tag == v.tag; });
        m_views.push_back(std::move(v));
    }
    m_modules.push_back(std::move(module));
    return m;
}

ViewModule &ViewModuleRegistry::module(int tag) const
{
    if (ViewModule *m = m_byTag.value(tag, nullptr))
        return *m;
    // A detail level usually has no entry of its own, so it resolves to the module of the view it
    // belongs to.
    if (ViewModule *m = m_byTag.value(masterViewTag(tag), nullptr))
        return *m;
    return *m_defaults;
}

bool ViewModuleRegistry::hasModule(int tag) const
{
    // Compares addresses: any tag that resolves to the defaults counts as having no module.
    return &module(tag) != m_defaults.get();
}

QList<ViewModule *> ViewModuleRegistry::modules() const
{
    QList<ViewModule *> out;
    for (const auto &m : m_modules)
        out << m.get();
    return out;
}

const ViewDecl *ViewModuleRegistry::findView(int tag) const
{
    if (const ViewDecl *v = findViewIn(m_views, tag))
        return v;
    // Qualified so that the catalogue's free function is called, not this member.
    return kx::findView(tag);
}

const ViewDetail *ViewModuleRegistry::findDetail(int tag) const
{
    if (const ViewDetail *d = findDetailIn(m_views, tag))
        return d;
    return kx::findDetail(tag);
}

int ViewModuleRegistry::masterViewTag(int levelTag) const
{
    // A result of 0 counts as not found and falls through to the catalogue.
    if (const int tag = masterViewTagIn(m_views, levelTag))
        return tag;
    return kx::masterViewTag(levelTag);
}

int ViewModuleRegistry::parentLevelTag(int levelTag) const
{
    if (const int tag = parentLevelTagIn(m_views, levelTag))
        return tag;
    return kx::parentLevelTag(levelTag);
}

int ViewModuleRegistry::chartViewTag() const
{
    // The modules' views are searched before the catalogue, and the first detail marked as a chart
    // decides.
    for (const std::vector<ViewDecl> *list : {&m_views, &viewCatalogue()})
        for (const ViewDecl &v : *list)
            for (const ViewDetail &d : v.details)
                if (d.chart)
                    return v.tag;
    return 0;
}

} // namespace kx
