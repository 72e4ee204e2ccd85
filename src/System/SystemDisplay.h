#pragma once

#include "System/SystemActivity.h"
#include "base/MainQueue.h"
#include "base/Observation.h"
#include "platform/BacklightMonitor.h"
#include "platform/PowerMonitor.h"
#include "platform/VolumeMonitor.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace nolta {

class Settings;

// The monitors it follows; a missing one is an activity that never shows.
struct SystemDisplayPlatform {
    MainQueue& mainQueue;
    Settings& settings;
    VolumeMonitor* volume = nullptr;
    BacklightMonitor* backlight = nullptr;
    PowerMonitor* power = nullptr;
};

// Decides which short activity the closed notch shows when the volume, the brightness or the charger changes:
// a change shows its activity until `shownFor` after the last change of it, a plug or unplug for
// `powerShownFor`; the newest change wins. The first value each monitor reports is only where Nolta starts
// from and shows nothing. The opened notch shows none, and a change while it is open is not kept for later.
// A percent of the battery alone shows nothing, but updates the power activity while it shows.
// Main thread only; lives in a shared_ptr (the monitors' callbacks hold it weakly).
class SystemDisplay : public std::enable_shared_from_this<SystemDisplay> {
public:
    static constexpr double shownFor = 1.5;
    static constexpr double powerShownFor = 2;
    static constexpr const char* volumeKey = "volumeActivity";
    static constexpr const char* brightnessKey = "brightnessActivity";
    static constexpr const char* powerKey = "powerActivity";

    static std::shared_ptr<SystemDisplay> create(const SystemDisplayPlatform& platform);
    ~SystemDisplay();

    void start();  // once
    void stop();   // once, at termination

    // What shows now, if anything.
    const std::optional<SystemActivity>& activity() const { return activity_.get(); }
    // Whether one shows, observed apart from its level: the closed notch's size follows only this.
    bool showing() const { return showing_.get(); }

    void setNotchOpen(bool open);

    // Persisted; every assignment writes the settings, changed or not. Off hides its activity at once.
    bool shows(SystemActivity::Kind kind) const { return enabled(kind).get(); }
    void setShows(SystemActivity::Kind kind, bool value);

    // Whether the monitor of the kind reported that it cannot follow anything.
    bool unavailable(SystemActivity::Kind kind) const { return unavailable_[index(kind)]; }

private:
    explicit SystemDisplay(const SystemDisplayPlatform& platform);

    static std::size_t index(SystemActivity::Kind kind) { return static_cast<std::size_t>(kind); }
    const Observable<bool>& enabled(SystemActivity::Kind kind) const { return enabled_[index(kind)]; }
    Observable<bool>& enabled(SystemActivity::Kind kind) { return enabled_[index(kind)]; }

    // `moved`: it went through another value since the last one taken.
    void volumeChanged(OutputVolume volume, bool moved);
    void brightnessChanged(double brightness);
    void powerChanged(PowerState power);
    void monitorUnavailable(SystemActivity::Kind kind, const std::string& reason);
    void show(const SystemActivity& activity, double duration);
    void setActivity(std::optional<SystemActivity> activity);
    void hide();
    // Posts `f(display, args...)` to the main queue from a monitor's thread; nothing once the display is gone.
    template <class F>
    auto onMain(F f);

    MainQueue& mainQueue_;
    Settings& settings_;
    VolumeMonitor* volume_;
    BacklightMonitor* backlight_;
    PowerMonitor* power_;
    Observable<std::optional<SystemActivity>> activity_;
    Observable<bool> showing_{false};
    std::array<Observable<bool>, 3> enabled_;
    std::array<bool, 3> unavailable_{};
    bool notchOpen_ = false;
    bool started_ = false;
    // What each monitor reported last: the first report is only the start.
    std::optional<OutputVolume> lastVolume_;
    std::optional<double> lastBrightness_;
    std::optional<PowerState> lastPower_;
    std::shared_ptr<WorkItem> hideWork_;
    // What the volume monitor's thread reported and the main thread has not taken yet, in order. Changes one
    // after another wait as one, the newest, so a dragged slider's changes never queue up.
    class PendingVolume {
    public:
        struct Report {
            OutputVolume volume;
            bool start = false;
            bool moved = false;  // a change that went through another value before this one
        };
        // Whether nothing waited before: then the main thread is to be told.
        bool put(OutputVolume volume, bool start);
        std::vector<Report> take();

    private:
        std::mutex mutex_;
        std::vector<Report> waiting_;
    };
    std::shared_ptr<PendingVolume> pendingVolume_ = std::make_shared<PendingVolume>();
};

}  // namespace nolta
