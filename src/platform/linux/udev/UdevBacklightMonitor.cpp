/*
 * Runs one thread that reads the chosen backlight and hands its level to the handlers. start()
 * stores the handlers and launches the thread, run() opens the udev monitor, reports a first value
 * and then sleeps in poll, and stop() wakes it through a pipe and joins it. The mutex guards the
 * handlers alone; the udev objects are made on the thread and released by stop() after the join.
 * Handlers run on that thread with the mutex held, so they must not call start() or stop().
 */
#include "platform/linux/udev/UdevBacklightMonitor.h"

#include <libudev.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <fstream>
#include <utility>

namespace nolta {

namespace {

std::optional<long long> readNumber(const std::filesystem::path& file)
{
    std::ifstream in(file);
    long long value = 0;
    if (in >> value) {
        return value;
    }
    return std::nullopt;
}

// Lower is better. A missing or unreadable type file leaves the string empty and ranks 3, behind
// the three known types but still eligible.
int typeRank(const std::filesystem::path& backlight)
{
    std::ifstream in(backlight / "type");
    std::string type;
    in >> type;
    return type == "firmware" ? 0 : type == "platform" ? 1 : type == "raw" ? 2 : 3;
}

}  // namespace

UdevBacklightMonitor::UdevBacklightMonitor(std::filesystem::path sysfs) : sysfs_(std::move(sysfs)) {}

UdevBacklightMonitor::~UdevBacklightMonitor() { stop(); }

std::filesystem::path UdevBacklightMonitor::chosenBacklight(const std::filesystem::path& sysfs)
{
    // With the error code a missing class folder gives an empty loop and so an empty path, which
    // run() reports as unavailable.
    std::error_code error;
    std::filesystem::path best;
    // One above the worst rank, so the first entry is taken whatever its type.
    int bestRank = 4;
    for (const auto& entry : std::filesystem::directory_iterator(sysfs / "class" / "backlight", error)) {
        const int rank = typeRank(entry.path());
        // Directory order is unspecified, so equal ranks are settled by the smaller file name.
        // With a raw "a" (2), a firmware "c" (0) and a firmware "b" (0), "b" wins.
        if (rank < bestRank || (rank == bestRank && entry.path().filename() < best.filename())) {
            best = entry.path();
            bestRank = rank;
        }
    }
    return best;
}

std::optional<double> UdevBacklightMonitor::readBrightness(const std::filesystem::path& backlight)
{
    const auto brightness = readNumber(backlight / "brightness");
    const auto maximum = readNumber(backlight / "max_brightness");
    // A maximum of zero or less is refused before it can become a divisor.
    if (!brightness || !maximum || *maximum <= 0) {
        return std::nullopt;
    }
    // Both are cast first, as integer division would give 0 for anything below the maximum: 300 of
    // 1200 is 0.25.
    return static_cast<double>(*brightness) / static_cast<double>(*maximum);
}

void UdevBacklightMonitor::start(BacklightMonitorHandlers handlers)
{
    // A thread that ended early, after reporting unavailable, is still joinable, so starting again
    // takes a stop() first; until then the new handlers are dropped.
    if (thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        handlers_ = std::move(handlers);
    }
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) < 0) {
        wake_[0] = wake_[1] = -1;
    }
    // The directory is read on the thread too: sysfs is a device's file system.
    thread_ = std::thread([this] {
        // Linux allows 15 characters for a thread's name, and this one uses them all.
        pthread_setname_np(pthread_self(), "nolta.backlight");
        run(chosenBacklight(sysfs_));
    });
}

void UdevBacklightMonitor::stop()
{
    {
        // Clearing under the mutex waits for a handler in progress, and none is called afterwards.
        // The lock is let go before the join, since the thread may need it to finish a report.
        std::lock_guard lock(mutex_);
        handlers_ = {};
    }
    if (thread_.joinable()) {
        const char byte = 0;
        if (write(wake_[1], &byte, 1) < 0) {
            // the pipe is never full: one byte ends the thread
        }
        thread_.join();
    }
    // Closed only after the join, as the thread polls the read end until it returns.
    for (int& fd : wake_) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    if (monitor_) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (udev_) {
        udev_unref(udev_);
        udev_ = nullptr;
    }
}

void UdevBacklightMonitor::run(std::filesystem::path backlight)
{
    auto unavailable = [this](const std::string& reason) {
        std::lock_guard lock(mutex_);
        if (handlers_.onUnavailable) {
            handlers_.onUnavailable(reason);
        }
    };
    auto report = [this](double brightness) {
        std::lock_guard lock(mutex_);
        if (handlers_.onBrightness) {
            handlers_.onBrightness(brightness);
        }
    };
    if (backlight.empty()) {
        unavailable("keine Hintergrundbeleuchtung unter " + (sysfs_ / "class" / "backlight").string());
        return;
    }
    udev_ = udev_new();
    monitor_ = udev_ ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "backlight", nullptr) < 0
        || udev_monitor_enable_receiving(monitor_) < 0) {
        unavailable("keine udev-Ereignisse");
        return;
    }
    // Read after the monitor listens, so a change in between is not lost.
    std::optional<double> last = readBrightness(backlight);
    if (!last) {
        unavailable("unlesbar: " + backlight.string());
        return;
    }
    report(*last);
    const std::string name = backlight.filename().string();
    pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (true) {
        // The timeout of -1 waits without limit, so the thread uses no time between events.
        if (poll(fds, 2, -1) < 0) {
            continue;  // interrupted
        }
        if (fds[1].revents) {
            return;
        }
        bool ours = false;
        // Drains everything queued, so a burst of events for our backlight costs one reading. Each
        // device is released, and its strings are compared before that because they belong to it.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            const char* sysname = udev_device_get_sysname(device);
            const char* action = udev_device_get_action(device);
            ours = ours || (sysname && name == sysname && action && std::string(action) == "change");
            udev_device_unref(device);
        }
        if (!ours) {
            continue;
        }
        const auto brightness = readBrightness(backlight);
        // An unreadable value is skipped and the last one kept; an event that leaves the level as
        // it was reports nothing.
        if (brightness && brightness != last) {
            last = brightness;
            report(*brightness);
        }
    }
}

}  // namespace nolta
