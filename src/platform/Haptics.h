#pragma once

namespace nolta {

class Haptics {
public:
    virtual ~Haptics() = default;
    // The "alignment" pattern, performed now on the default performer.
    virtual void playAlignment() = 0;
};

}  // namespace nolta
