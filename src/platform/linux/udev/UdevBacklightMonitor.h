#pragma once

#include "platform/BacklightMonitor.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

struct udev;
struct udev_monitor;

namespace nolta {

// The built-in screen's backlight under <sysfs>/class/backlight/: of several, the firmware's before the
// platform's before a raw one, as the desktops choose. Its brightness / max_brightness is read at start
// and again at each udev change event of the backlight subsystem, which the kernel sends for every change
// (keys, firmware and writes to the file alike). A thread of its own waits for the events in poll; nothing
// is read between them. Another sysfs root serves the tests: the events still come from udev.
class UdevBacklightMonitor final : public BacklightMonitor {
public:
    explicit UdevBacklightMonitor(std::filesystem::path sysfs = "/sys");
    ~UdevBacklightMonitor() override;
    UdevBacklightMonitor(const UdevBacklightMonitor&) = delete;
    UdevBacklightMonitor& operator=(const UdevBacklightMonitor&) = delete;

    void start(BacklightMonitorHandlers handlers) override;
    void stop() override;

    // The backlight chosen among those under `sysfs`, or none.
    static std::filesystem::path chosenBacklight(const std::filesystem::path& sysfs);
    // brightness / max_brightness of a backlight's folder; none when unreadable.
    static std::optional<double> readBrightness(const std::filesystem::path& backlight);

private:
    void run(std::filesystem::path backlight);

    std::filesystem::path sysfs_;
    std::mutex mutex_;
    BacklightMonitorHandlers handlers_;  // under the mutex
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int wake_[2] = {-1, -1};  // tells the thread to end
    std::thread thread_;
};

}  // namespace nolta
