/*
 * Collects the properties read during a tracked call, then hands them all one shared observation.
 * The first property to change marks it fired and runs its callback; the others skip it and drop
 * it later.
 */
#include "base/Observation.h"

#include <algorithm>

namespace nolta {

class ObservationScope {
public:
    static ObservationScope*& current()
    {
        thread_local ObservationScope* scope = nullptr;
        return scope;
    }

    void add(const ObservationRegistrar* registrar)
    {
        // A property read twice in one scope is subscribed once.
        if (std::find(accessed_.begin(), accessed_.end(), registrar) == accessed_.end()) {
            accessed_.push_back(registrar);
        }
    }

    void subscribe(const std::shared_ptr<detail::Observation>& observation) const
    {
        for (const auto* registrar : accessed_) {
            auto& observers = registrar->observers_;
            // Drop observations that already fired through another property, so lists stay short.
            std::erase_if(observers, [](const auto& o) { return o->fired; });
            observers.push_back(observation);
        }
    }

private:
    std::vector<const ObservationRegistrar*> accessed_;
};

void ObservationRegistrar::access() const
{
    if (auto* scope = ObservationScope::current()) {
        scope->add(this);
    }
}

void ObservationRegistrar::notifyChange()
{
    if (observers_.empty()) {
        return;
    }
    // The list is emptied before callbacks run, so a callback that tracks again registers in the
    // fresh list and does not disturb this loop.
    auto observers = std::exchange(observers_, {});
    for (auto& observation : observers) {
        if (observation->fired) {
            continue;
        }
        observation->fired = true;
        auto onChange = std::move(observation->onChange);
        if (onChange) {
            onChange();
        }
    }
}

void withObservationTracking(const std::function<void()>& read, std::function<void()> onChange)
{
    ObservationScope scope;
    // Scopes nest: reads inside an inner call go to the inner scope alone, and the outer one is
    // restored even when `read` throws.
    ObservationScope* outer = std::exchange(ObservationScope::current(), &scope);
    try {
        read();
    } catch (...) {
        ObservationScope::current() = outer;
        throw;
    }
    ObservationScope::current() = outer;
    auto observation = std::make_shared<detail::Observation>();
    observation->onChange = std::move(onChange);
    scope.subscribe(observation);
}

}  // namespace nolta
