#include "NoltaLog.h"

#include "base/HomeFolder.h"
#include "base/SerialQueue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolta::NoltaLog {

namespace {

// Never destroyed: ending the program must not wait for a write that hangs (the flush bounds that wait).
SerialQueue& queue()
{
    static SerialQueue& queue = *new SerialQueue(queueLabel);
    return queue;
}

const std::optional<std::filesystem::path>& url()
{
    static const auto& path = *new std::optional<std::filesystem::path>(defaultPath());
    return path;
}

// The file opened for appending, only when it is a regular file and no symbolic link. Opening never waits: a
// FIFO without a reader fails at once, one with a reader is refused after the check.
int openRegular(const std::filesystem::path& file, off_t& size)
{
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = status.st_size;
    return fd;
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

std::optional<std::filesystem::path> defaultPath()
{
    return logPath(std::getenv("XDG_STATE_HOME"), homeFolder());
}

std::optional<std::filesystem::path> logPath(const char* stateHome, const std::optional<std::string>& home)
{
    std::filesystem::path base;
    if (stateHome && *stateHome == '/') {
        base = stateHome;
    } else if (home) {
        base = std::filesystem::path(*home) / ".local" / "state";
    } else {
        return std::nullopt;
    }
    return base / "Nolta" / "Nolta.log";
}

void append(const std::filesystem::path& file, const std::string& line)
{
    // Unlike a system log folder, the state folder need not exist yet.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    off_t size = 0;
    int fd = openRegular(file, size);
    std::string notice;
    if (fd < 0 && errno == ELOOP) {
        // A link at the log's place would have the lines appended to whatever it points to: it is moved
        // aside, and the fresh file says so.
        std::filesystem::path aside = file;
        aside += ".link";
        if (::rename(file.c_str(), aside.c_str()) == 0) {
            fd = openRegular(file, size);
            notice = line.substr(0, line.find(' ') + 1) + "Protokoll war eine Verknüpfung, beiseitegelegt als " +
                     aside.filename().string() + "\n";
        }
    }
    if (fd >= 0 && std::uintmax_t(size) > maximumSize) {
        ::close(fd);
        ::unlink(file.c_str());  // a failed delete is ignored
        fd = openRegular(file, size);
    }
    if (fd < 0) {
        return;  // the line is lost, silently
    }
    if (!notice.empty()) {
        [[maybe_unused]] const ssize_t ignored = ::write(fd, notice.data(), notice.size());
    }
    const ssize_t written = ::write(fd, line.data(), line.size());
    if (written > 0 && std::size_t(written) < line.size()) {
        // Cut short (a full disk, a file size limit): take the piece back, so no later line continues it.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end >= written) {
            [[maybe_unused]] const int ignored = ::ftruncate(fd, end - written);
        }
    }
    ::close(fd);
}

void write(const std::string& message)
{
    try {
        if (!url()) {
            return;
        }
        auto line = formatLine(SystemClock::shared().now(), message);
        queue().async([line = std::move(line)] { append(*url(), line); });
    } catch (...) {
        // Logging never fails its caller.
    }
}

void flush()
{
    queue().waitUntilIdle(flushWait);
}

}  // namespace nolta::NoltaLog
