#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Observation of model properties: a read inside `withObservationTracking` registers interest in the
// property read; the first real change of any of them calls `onChange` once, after the new value is stored.
// Main thread only.
namespace nolta {

namespace detail {
struct Observation {
    std::function<void()> onChange;
    bool fired = false;
};
}  // namespace detail

// The interest list of one observable property.
class ObservationRegistrar {
public:
    ObservationRegistrar() = default;
    ObservationRegistrar(const ObservationRegistrar&) = delete;
    ObservationRegistrar& operator=(const ObservationRegistrar&) = delete;

    // Registers the current tracking scope's interest, if a scope is active.
    void access() const;
    // Fires every observation registered so far; each one fires at most once.
    void notifyChange();

    std::size_t observerCount() const { return observers_.size(); }

private:
    friend class ObservationScope;
    mutable std::vector<std::shared_ptr<detail::Observation>> observers_;
};

// Reads `read` with tracking on; calls `onChange` once, after the first change of any property read.
void withObservationTracking(const std::function<void()>& read, std::function<void()> onChange);

// An observable stored property: private storage, a tracked getter, and a setter that notifies only on a
// real change. The value type needs `==`.
template <class T>
class Observable {
public:
    Observable() = default;
    explicit Observable(T initial) : value_(std::move(initial)) {}

    const T& get() const
    {
        registrar_.access();
        return value_;
    }

    // Stores the value; notifies only if it differs from the current one. Returns whether it changed.
    bool set(T value)
    {
        if (value_ == value) {
            return false;
        }
        value_ = std::move(value);
        registrar_.notifyChange();
        return true;
    }

    // A read that registers no interest.
    const T& peek() const { return value_; }
    const ObservationRegistrar& registrar() const { return registrar_; }

private:
    T value_{};
    ObservationRegistrar registrar_;
};

}  // namespace nolta

// A model's observable stored property in one line: its tracked getter `name()`, its setter `setter(value)`,
// which notifies only on a real change, and its storage `name_` (an `Observable<Type>` starting at the value
// the remaining arguments give, or set by the constructor). The declarations after it are public.
#define NOLTA_OBSERVABLE(Type, name, setter, ...)                 \
public:                                                           \
    const Type& name() const { return name##_.get(); }            \
    void setter(Type value) { name##_.set(std::move(value)); }    \
                                                                  \
private:                                                          \
    ::nolta::Observable<Type> name##_{__VA_ARGS__};               \
                                                                  \
public:
