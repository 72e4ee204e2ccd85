/*
 * Answers the haptics interface with an empty body, so a request returns at once without effect.
 */
#include "platform/linux/NoHaptics.h"

namespace nolta {

void NoHaptics::playAlignment() {}

}  // namespace nolta
