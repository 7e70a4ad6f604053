#pragma once

#include <QDateTime>

#include <functional>

namespace kx {

// "Now" on the shop floor: the moment a quantity is received into a process, a process is
// ended, material is received or a paused process is restarted. It is the workstation's clock
// unless a clock was set (tests fix the moments so that times and costs are known).
QDateTime floorNow();
// Sets the clock; an empty function returns to the workstation's clock.
void setFloorClock(std::function<QDateTime()> clock);

} // namespace kx
