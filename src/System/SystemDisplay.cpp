/*
 * Turns the reports of the volume, backlight and power monitors into one short activity that goes
 * away by itself. A monitor's callback hands its value to the main queue, where it is compared
 * with the last one of its kind; a difference goes through show(), which sets the activity and
 * schedules its removal. Volume reports first gather in a mutex-guarded list that the monitor's
 * thread fills and the main thread empties. stop() does nothing unless start() came before it.
 */
#include "System/SystemDisplay.h"

#include "NoltaLog.h"
#include "platform/Settings.h"

#include <utility>

namespace nolta {

namespace {

using Kind = SystemActivity::Kind;

const char* keyOf(Kind kind)
{
    switch (kind) {
    case Kind::volume:
        return SystemDisplay::volumeKey;
    case Kind::brightness:
        return SystemDisplay::brightnessKey;
    case Kind::power:
        return SystemDisplay::powerKey;
    }
    return "";
}

// The activity's name in the log.
const char* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::volume:
        return "Lautstärke";
    case Kind::brightness:
        return "Helligkeit";
    case Kind::power:
        return "Strom";
    }
    return "";
}

// Returns its argument so that the constructor can call it in the initializer list: the defaults
// are then in place before enabled_ reads its three values.
Settings& registered(Settings& settings)
{
    settings.setDefaults({{SystemDisplay::volumeKey, "true"},
                          {SystemDisplay::brightnessKey, "true"},
                          {SystemDisplay::powerKey, "true"}});
    return settings;
}

}  // namespace

std::shared_ptr<SystemDisplay> SystemDisplay::create(const SystemDisplayPlatform& platform)
{
    // make_shared cannot reach the private constructor. The shared_ptr itself is needed by
    // onMain() and show(), which take weak references from it.
    return std::shared_ptr<SystemDisplay>(new SystemDisplay(platform));
}

// enabled_ is indexed by the numeric value of Kind, so its entries must stand in the order of the
// enumerators.
SystemDisplay::SystemDisplay(const SystemDisplayPlatform& platform)
    : mainQueue_(platform.mainQueue),
      settings_(registered(platform.settings)),
      volume_(platform.volume),
      backlight_(platform.backlight),
      power_(platform.power),
      enabled_{Observable<bool>(settings_.boolValue(volumeKey)), Observable<bool>(settings_.boolValue(brightnessKey)),
               Observable<bool>(settings_.boolValue(powerKey))}
{
}

SystemDisplay::~SystemDisplay() = default;

template <class F>
auto SystemDisplay::onMain(F f)
{
    // The display is locked only when the task runs, so a task still waiting when it dies does
    // nothing. The queue is held by reference and must outlive these callbacks.
    return [weak = weak_from_this(), &queue = mainQueue_, f](auto... args) {
        queue.post([weak, f, args...] {
            if (auto self = weak.lock()) {
                f(*self, args...);
            }
        });
    };
}

void SystemDisplay::start()
{
    started_ = true;
    if (volume_) {
        const auto takeVolume = onMain([](SystemDisplay& d) {
            for (const auto& report : d.pendingVolume_->take()) {
                // A start report only moves the baseline that later changes are compared with.
                if (report.start) {
                    d.lastVolume_ = report.volume;
                } else {
                    d.volumeChanged(report.volume, report.moved);
                }
            }
        });
        // Only the report that finds the list empty posts a task; that task also takes whatever
        // arrives before it runs.
        const auto report = [pending = pendingVolume_, takeVolume](bool start) {
            return [pending, takeVolume, start](OutputVolume v) {
                if (pending->put(v, start)) {
                    takeVolume();
                }
            };
        };
        volume_->start({report(true), report(false),
                        onMain([](SystemDisplay& d, std::string reason) { d.monitorUnavailable(Kind::volume, reason); })});
    } else {
        monitorUnavailable(Kind::volume, "keine Quelle");
    }
    if (backlight_) {
        backlight_->start({onMain([](SystemDisplay& d, double b) { d.brightnessChanged(b); }),
                           onMain([](SystemDisplay& d, std::string reason) {
                               d.monitorUnavailable(Kind::brightness, reason);
                           })});
    } else {
        monitorUnavailable(Kind::brightness, "keine Quelle");
    }
    if (power_) {
        power_->start({onMain([](SystemDisplay& d, PowerState p) { d.powerChanged(p); }),
                       onMain([](SystemDisplay& d, std::string reason) { d.monitorUnavailable(Kind::power, reason); })});
    } else {
        monitorUnavailable(Kind::power, "keine Quelle");
    }
}

void SystemDisplay::stop()
{
    if (!started_) {
        return;
    }
    started_ = false;
    if (volume_) {
        volume_->stop();
    }
    if (backlight_) {
        backlight_->stop();
    }
    if (power_) {
        power_->stop();
    }
    hide();
}

void SystemDisplay::setNotchOpen(bool open)
{
    notchOpen_ = open;
    if (open) {
        hide();
    }
}

void SystemDisplay::setShows(Kind kind, bool value)
{
    enabled(kind).set(value);
    settings_.setValue(keyOf(kind), value);
    if (!value && activity() && activity()->kind == kind) {
        hide();
    }
}

bool SystemDisplay::PendingVolume::put(OutputVolume volume, bool start)
{
    const std::lock_guard lock(mutex_);
    const bool first = waiting_.empty();
    // Only neighbouring changes merge; a start report stays separate, so the baseline moves at its
    // place in the order. With level 0.4 known and 0.5, then 0.4 reported, one entry of 0.4 with
    // moved set is left, and it shows although it equals the last value.
    if (!start && !first && !waiting_.back().start) {
        Report& last = waiting_.back();
        last.moved = last.moved || last.volume != volume;
        last.volume = volume;
    } else {
        waiting_.push_back({volume, start, false});
    }
    return first;
}

std::vector<SystemDisplay::PendingVolume::Report> SystemDisplay::PendingVolume::take()
{
    const std::lock_guard lock(mutex_);
    // Emptying the list under the lock makes the next put() return true and so post a new task.
    return std::exchange(waiting_, {});
}

void SystemDisplay::volumeChanged(OutputVolume volume, bool moved)
{
    const bool change = lastVolume_ && (moved || *lastVolume_ != volume);
    // Stored even if show() then declines, so a change made while the notch is open does not
    // appear later.
    lastVolume_ = volume;
    if (change) {
        show(SystemActivity::volume(volume.level, volume.muted), shownFor);
    }
}

void SystemDisplay::brightnessChanged(double brightness)
{
    const bool change = lastBrightness_ && *lastBrightness_ != brightness;
    lastBrightness_ = brightness;
    if (change) {
        show(SystemActivity::brightness(brightness), shownFor);
    }
}

void SystemDisplay::powerChanged(PowerState power)
{
    // True for plugging in and unplugging alike, false for the first report.
    const bool plugged = lastPower_ && lastPower_->onCharger != power.onCharger;
    lastPower_ = power;
    const auto activity = SystemActivity::power(power.percent / 100, power.onCharger);
    if (plugged) {
        show(activity, powerShownFor);
    } else if (this->activity() && this->activity()->kind == Kind::power) {
        setActivity(activity);  // the percent moves on while it shows, without more time
    }
}

void SystemDisplay::monitorUnavailable(Kind kind, const std::string& reason)
{
    if (unavailable_[index(kind)]) {
        return;
    }
    unavailable_[index(kind)] = true;
    NoltaLog::write(std::string(nameOf(kind)) + ": nicht verfügbar, " + reason);
}

void SystemDisplay::show(const SystemActivity& activity, double duration)
{
    if (notchOpen_ || !shows(activity.kind)) {
        return;
    }
    setActivity(activity);
    // Otherwise the older timer would cut the new activity short: with volume changes at 0 s and 1
    // s, the removal due at 1.5 s is cancelled and the new one comes at 2.5 s.
    if (hideWork_) {
        hideWork_->cancel();
    }
    hideWork_ = mainQueue_.postAfter(duration, weakly(shared_from_this(), [](SystemDisplay& d) {
        d.hideWork_.reset();
        d.setActivity(std::nullopt);
    }));
}

void SystemDisplay::hide()
{
    if (hideWork_) {
        hideWork_->cancel();
        hideWork_.reset();
    }
    setActivity(std::nullopt);
}

void SystemDisplay::setActivity(std::optional<SystemActivity> activity)
{
    // Goes first, so that showing() already matches when activity_ notifies.
    showing_.set(activity.has_value());
    activity_.set(std::move(activity));
}

}  // namespace nolta
