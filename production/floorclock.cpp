/*
 * Keeps one replaceable clock in a function-local static; floorNow() calls it when set, else reads
 * the workstation's time.
 */
#include "production/floorclock.h"

namespace kx {

namespace {
std::function<QDateTime()> &clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime floorNow()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setFloorClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace kx
