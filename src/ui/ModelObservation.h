#pragma once

#include "base/Geometry.h"
#include "base/Observation.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace nolta {

// Keeps reading a core model under observation: `read` runs now and again after every change of what it
// read, each time followed by `changed`. It stops once `owner` is gone.
inline void observeContinuously(std::weak_ptr<void> owner, std::function<void()> read,
                                std::function<void()> changed)
{
    withObservationTracking(read, [owner, read, changed]() {
        if (owner.expired()) {
            return;
        }
        observeContinuously(owner, read, changed);
        changed();
    });
}

// Mirrors core values into a facade, one line each:
//     Mirrored<bool> isOpen_ = mirror_.of(&NotchModelFacade::isOpenChanged, [this] { return model_->isOpen(); });
// After any change of what the values read, all of them are read again and the signal of each one that
// differs goes out, after the reading, so QML's reads register nowhere. Getters return the mirrored copy:
// QML sees exactly the values the signals announced.
class ModelMirror {
    struct Entry {
        virtual ~Entry() = default;
        virtual void read() = 0;
        bool changed = false;
        std::function<void()> emitSignal;
    };
    template <class T>
    struct Slot final : Entry {
        std::function<T()> reader;
        T value{};
        void read() override
        {
            T next = reader();
            changed = !(next == value);
            if (changed) {
                value = std::move(next);
            }
        }
    };

public:
    template <class T>
    class Value {
    public:
        operator const T&() const { return slot_->value; }
        const T& get() const { return slot_->value; }
        // Whether the update being announced changed it.
        bool changed() const { return slot_->changed; }

    private:
        friend class ModelMirror;
        explicit Value(const Slot<T>* slot) : slot_(slot) {}
        const Slot<T>* slot_;
    };

    // Wraps the signals of one update, e.g. to let them apply without animation.
    using Announcement = std::function<void(const std::function<void()>& emitSignals)>;

    explicit ModelMirror(QObject* facade) : facade_(facade) {}
    ModelMirror(const ModelMirror&) = delete;
    ModelMirror& operator=(const ModelMirror&) = delete;

    // A value `read` returns, announced by `signal` of the facade; read first by `start()`.
    template <class Facade, class Read>
    auto of(void (Facade::*signal)(), Read read) -> Value<std::decay_t<std::invoke_result_t<Read&>>>
    {
        using T = std::decay_t<std::invoke_result_t<Read&>>;
        auto slot = std::make_unique<Slot<T>>();
        slot->reader = std::move(read);
        slot->emitSignal = [facade = static_cast<Facade*>(facade_), signal] { (facade->*signal)(); };
        const Slot<T>* raw = slot.get();
        entries_.push_back(std::move(slot));
        return Value<T>(raw);
    }

    // Reads every value and follows the model from now on; call once, when all values are declared.
    void start(Announcement announcement = {})
    {
        announcement_ = std::move(announcement);
        observeContinuously(
            alive_, [this] { readAll(); }, [this] { announce(); });
    }

private:
    void readAll()
    {
        for (auto& entry : entries_) {
            entry->read();
        }
    }

    void announce()
    {
        // Taken before any signal: a slot that writes the model starts an update of its own.
        std::vector<Entry*> changed;
        for (auto& entry : entries_) {
            if (entry->changed) {
                changed.push_back(entry.get());
            }
        }
        const auto emitSignals = [&changed] {
            for (Entry* entry : changed) {
                entry->emitSignal();
            }
        };
        if (announcement_) {
            announcement_(emitSignals);
        } else {
            emitSignals();
        }
    }

    QObject* facade_;
    std::vector<std::unique_ptr<Entry>> entries_;
    Announcement announcement_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <class T>
using Mirrored = ModelMirror::Value<T>;

// A model value as a read-only Qt property, in one line of the facade: its Q_PROPERTY, getter, NOTIFY
// signal and mirrored copy, e.g. `NOLTA_MIRRORED(bool, isOpen, model_->isOpen())`. The facade declares its
// `mirror_` above the first of these lines, so that it exists when they are initialised.
#define NOLTA_MIRRORED(Type, name, ...)                  \
    Q_PROPERTY(Type name READ name NOTIFY name##Changed) \
    NOLTA_MIRRORED_VALUE(Type, name, __VA_ARGS__)

// A model value QML also writes: read as `model->name()`, written by the facade's setter, which forwards to
// the model's setter of the same name.
#define NOLTA_MIRRORED_WRITABLE(Type, name, setter, model)                \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)     \
public:                                                                   \
    void setter(Type value) { model->setter(value); }                     \
    NOLTA_MIRRORED_VALUE(Type, name, model->name())

#define NOLTA_MIRRORED_VALUE(Type, name, ...)                                                         \
public:                                                                                               \
    Type name() const { return name##_; }                                                             \
    Q_SIGNAL void name##Changed();                                                                    \
                                                                                                      \
private:                                                                                              \
    ::nolta::Mirrored<Type> name##_ =                                                                 \
        mirror_.of(&std::remove_pointer_t<decltype(this)>::name##Changed, [this] { return __VA_ARGS__; });

inline QRectF qtRect(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }
inline QSizeF qtSize(const Size& s) { return {s.width, s.height}; }

}  // namespace nolta
