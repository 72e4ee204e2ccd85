/*
 * Caches the reduce-motion setting at construction and reads it again on refresh, signalling just
 * a real change; without an Accessibility object it stays false.
 */
#include "ui/ViewEnvironment.h"

#include "platform/Accessibility.h"

namespace nolta {

ViewEnvironment::ViewEnvironment(const Accessibility* accessibility, QObject* parent)
    : QObject(parent), accessibility_(accessibility), reduceMotion_(accessibility && accessibility->reduceMotion())
{
}

void ViewEnvironment::refresh()
{
    const bool reduce = accessibility_ && accessibility_->reduceMotion();
    if (reduce != reduceMotion_) {
        reduceMotion_ = reduce;
        emit reduceMotionChanged();
    }
}

}  // namespace nolta
