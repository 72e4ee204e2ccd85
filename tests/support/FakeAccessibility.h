#pragma once

#include "platform/Accessibility.h"

namespace nolta::testing {

// The desktop's reduce-motion setting, as the test sets it.
class FakeAccessibility final : public Accessibility {
public:
    bool reduce = false;
    bool reduceMotion() const override { return reduce; }
};

}  // namespace nolta::testing
