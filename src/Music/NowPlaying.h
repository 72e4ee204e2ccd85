#pragma once

#include "base/Clock.h"
#include "base/Color.h"
#include "base/Image.h"
#include "base/Observation.h"

#include <cstdint>
#include <string>

namespace nolta {

// The observable model of what the desktop is playing.
class NowPlaying {
public:
    explicit NowPlaying(const Clock& clock);

    const std::string& title() const { return title_.get(); }
    const std::string& artist() const { return artist_.get(); }
    const std::string& album() const { return album_.get(); }
    double duration() const { return duration_.get(); }
    bool isPlaying() const { return isPlaying_.get(); }
    const ImagePtr& artwork() const { return artwork_.get(); }
    Color accent() const { return accent_.get(); }
    std::int32_t pid() const { return pid_.get(); }
    double elapsedAnchor() const { return elapsedAnchor_.get(); }
    Instant anchorDate() const { return anchorDate_.get(); }

    // For tests and the model's own writers.
    void setTitle(std::string value) { title_.set(std::move(value)); }
    void setIsPlaying(bool value) { isPlaying_.set(value); }

private:
    const Clock& clock_;
    Observable<std::string> title_;
    Observable<std::string> artist_;
    Observable<std::string> album_;
    Observable<double> duration_{0.0};
    Observable<bool> isPlaying_{false};
    Observable<ImagePtr> artwork_;
    Observable<Color> accent_{Color::white()};
    Observable<std::int32_t> pid_{0};
    Observable<double> elapsedAnchor_{0.0};
    Observable<Instant> anchorDate_;
    Observable<double> rate_{1.0};
};

}  // namespace nolta
