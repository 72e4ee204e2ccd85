#include "NoltaLog.h"

#include "base/SerialQueue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nolta::NoltaLog {

namespace {

const std::filesystem::path& url()
{
    static const std::filesystem::path path = defaultPath();
    return path;
}

SerialQueue& queue()
{
    // The path first: statics end in reverse order, and the queue writes its last lines as it ends.
    url();
    static SerialQueue queue(queueLabel);
    return queue;
}

}  // namespace

std::string formatLine(Instant at, const std::string& message)
{
    constexpr long long day = 86400;
    const auto seconds = static_cast<long long>(std::floor(at.unixSeconds()));
    const long long ofDay = ((seconds % day) + day) % day;
    char time[16];
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
    std::string line;
    line.reserve(message.size() + 10);
    line.append(time).append(1, ' ').append(message).append(1, '\n');
    return line;
}

std::filesystem::path defaultPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "") / ".local" / "state";
    }
    return base / "Nolta" / "Nolta.log";
}

void append(const std::filesystem::path& file, const std::string& line)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size > maximumSize) {
        std::filesystem::remove(file, error);
    }
    // Unlike a system log folder, the state folder need not exist yet.
    std::filesystem::create_directories(file.parent_path(), error);
    std::FILE* handle = std::fopen(file.c_str(), "ab");
    if (!handle) {
        return;  // the line is lost, silently
    }
    std::fwrite(line.data(), 1, line.size(), handle);
    std::fclose(handle);
}

void write(const std::string& message)
{
    try {
        auto line = formatLine(SystemClock::shared().now(), message);
        queue().async([line = std::move(line)] { append(url(), line); });
    } catch (...) {
        // Logging never fails its caller.
    }
}

void flush()
{
    queue().waitUntilIdle();
}

}  // namespace nolta::NoltaLog
