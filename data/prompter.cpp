/*
 * Keeps the installed Prompter in a file-scope pointer and falls back to a static silent one, so
 * instance never returns null. install only stores the pointer and does not take ownership.
 */
#include "data/prompter.h"

namespace kx {

namespace {
class SilentPrompter : public Prompter
{
public:
    void error(const QString &) override { }
    void information(const QString &) override { }
    bool question(const QString &) override { return false; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
};

SilentPrompter g_silent;
Prompter *g_current = nullptr;
} // namespace

Prompter::~Prompter() = default;

Prompter &Prompter::instance()
{
    return g_current ? *g_current : g_silent;
}

void Prompter::install(Prompter *p)
{
    g_current = p;
}

} // namespace kx
