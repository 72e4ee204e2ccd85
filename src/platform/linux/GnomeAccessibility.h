#pragma once

#include "platform/Accessibility.h"

typedef struct _GSettings GSettings;

namespace nolta {

// Reduce motion is GNOME's "enable-animations" switched off (org.gnome.desktop.interface). Without that
// schema installed the answer is false.
class GnomeAccessibility final : public Accessibility {
public:
    GnomeAccessibility();
    ~GnomeAccessibility() override;
    GnomeAccessibility(const GnomeAccessibility&) = delete;
    GnomeAccessibility& operator=(const GnomeAccessibility&) = delete;

    bool reduceMotion() const override;

private:
    GSettings* settings_ = nullptr;
};

}  // namespace nolta
