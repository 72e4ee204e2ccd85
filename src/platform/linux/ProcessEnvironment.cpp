#include "platform/linux/ProcessEnvironment.h"

#include "platform/linux/qt/QtScreens.h"
#include "platform/linux/x11/X11RefreshRate.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>

namespace nolta::ProcessEnvironment {

std::optional<int> threadCount()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        return std::nullopt;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(tasks);
    return count;
}

void requireOneThread(const char* name)
{
    if (const auto threads = threadCount(); threads && *threads > 1) {
        std::fprintf(stderr, "nolta: %s would be set with %d threads running; the environment is written only "
                             "before the first thread starts\n", name, *threads);
        std::abort();
    }
}

std::vector<Variable> chosen()
{
    std::vector<Variable> variables;
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    // Qt draws through X11 in every session: under Wayland through XWayland, also in a session that asks Qt
    // programs for Wayland, whether the windows are X windows or, where the compositor offers the layer
    // shell, surfaces of Nolta's own that Qt draws into offscreen. (Qt's Wayland platform failed to make its
    // offscreen surface current with Mesa's EGL, whose Wayland configurations offer window surfaces only.)
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        !platform || !*platform || std::string(platform).rfind("wayland", 0) == 0) {
        variables.push_back({"QT_QPA_PLATFORM", "xcb"});
    }
    // Qt delivers a window's update request 5 ms after it was made. A frame that asks for the next one while
    // it renders (a layer does) then gets a second frame within the same display refresh; waiting a whole
    // refresh folds that request into the next animation tick. Under X11 this timer is all the pacing the
    // gui thread's frames get, with or without working vsync. The rate is asked of the X server here, since
    // Qt, which could tell, starts threads of its own.
    if (unset("QT_QPA_UPDATE_IDLE_TIME")) {
        const auto interval = QtScreens::refreshIntervalFor(X11RefreshRate::primaryOutput(std::getenv("DISPLAY")));
        variables.push_back({"QT_QPA_UPDATE_IDLE_TIME", std::to_string(interval.count())});
    }
    // Mesa's software rasteriser splits each frame over one thread per core; for windows the size of
    // Nolta's the handing over costs more than it saves. One thread besides the render thread. (Drivers of
    // real graphics hardware do not read this.)
    if (unset("LP_NUM_THREADS")) {
        variables.push_back({"LP_NUM_THREADS", "1"});
    }
    // Qt Quick would draw opaque items first, front to back, and hide what lies beneath them with a depth
    // buffer. Little of Nolta's lies beneath something opaque (the notch's shadow leaves out what the shape
    // hides), so its items are drawn in stacking order, and no depth buffer is cleared or tested.
    if (unset("QSG_NO_DEPTH_BUFFER")) {
        variables.push_back({"QSG_NO_DEPTH_BUFFER", "1"});
    }
    return variables;
}

}  // namespace nolta::ProcessEnvironment
