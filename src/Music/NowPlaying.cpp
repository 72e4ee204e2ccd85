#include "Music/NowPlaying.h"

namespace nolta {

NowPlaying::NowPlaying(const Clock& clock) : clock_(clock), anchorDate_(clock.now()) {}

}  // namespace nolta
