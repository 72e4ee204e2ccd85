/*
 * Reports haptics as unavailable and turns play requests into no-ops, keeping no state.
 */
#include "platform/linux/NoHaptics.h"

namespace nolta {

bool NoHaptics::available() const
{
    return false;
}

void NoHaptics::playAlignment() {}

}  // namespace nolta
