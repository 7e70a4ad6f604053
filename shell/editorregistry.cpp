#include "shell/editorregistry.h"

namespace kx {

EditorRegistry &EditorRegistry::instance()
{
    static EditorRegistry registry;
    return registry;
}

void EditorRegistry::registerOpener(int tag, EditorOpener opener)
{
    if (opener)
        m_openers.insert(tag, std::move(opener));
    else
        m_openers.remove(tag);
}

void EditorRegistry::unregisterOpener(int tag)
{
    m_openers.remove(tag);
}

bool EditorRegistry::open(int tag, const EditorRequest &request) const
{
    const auto it = m_openers.constFind(tag);
    if (it == m_openers.constEnd())
        return false;
    // A copy: the opener may register or unregister openers while its editor is open.
    const EditorOpener opener = it.value();
    opener(request);
    return true;
}

} // namespace kx
