/*
 * Projects the reading behind the current anchor forward to the present and keeps returning that
 * anchor until a new reading departs from it.
 */
#include "PlaybackAnchor.h"

#include <cmath>

namespace nolta {

PlaybackAnchor::Anchor PlaybackAnchor::update(const Reading& reading)
{
    bool reanchor = seeked_ || !last_ || last_->track != reading.track || last_->status != reading.status ||
                    last_->rate != reading.rate;
    if (reanchor) {
        stallAnchored_ = false;
    } else {
        const bool advancing = last_->status == "Playing" && last_->rate > 0;
        const double expected = last_->position + (advancing ? last_->rate * (reading.now - last_->now) : 0.0);
        // Anchored at 10 s with rate 1, a reading 5 s later is expected at 15 s: 15.8 keeps the
        // anchor, 16.5 replaces it. The negated comparison makes a NaN position re-anchor too.
        reanchor = !(std::fabs(reading.position - expected) <= tolerance);
        const bool stalled = advancing && reading.position == previousPosition_;
        if (reanchor && stalled) {
            reanchor = !stallAnchored_;
            stallAnchored_ = true;
        } else if (!stalled) {
            stallAnchored_ = false;
        }
    }
    previousPosition_ = reading.position;
    seeked_ = false;
    if (reanchor) {
        last_ = reading;
    }
    return {last_->position, last_->now};
}

}  // namespace nolta
