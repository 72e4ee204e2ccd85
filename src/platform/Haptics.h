#pragma once

namespace nolta {

class Haptics {
public:
    virtual ~Haptics() = default;
    // Whether this machine has a device that can give haptic feedback at all.
    virtual bool available() const = 0;
    // The "alignment" pattern, performed now on the default performer.
    virtual void playAlignment() = 0;
};

}  // namespace nolta
