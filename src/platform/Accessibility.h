#pragma once

namespace nolta {

class Accessibility {
public:
    virtual ~Accessibility() = default;
    // The desktop asks for reduced motion; false when unknown.
    virtual bool reduceMotion() const = 0;
};

}  // namespace nolta
