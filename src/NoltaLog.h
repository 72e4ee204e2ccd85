#pragma once

#include "base/Clock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The program's file log: one line per call, appended on a background queue. Every failure is swallowed.
// Without a home folder (and no absolute $XDG_STATE_HOME) there is no log.
namespace nolta::NoltaLog {

inline constexpr std::uintmax_t maximumSize = 256000;
inline constexpr const char* queueLabel = "de.vexa.nolta.log";
// The longest the flush at exit waits for the file.
inline constexpr std::chrono::milliseconds flushWait{500};

// Callable from any thread; returns at once. The time is taken at the call.
void write(const std::string& message);

// Blocks until every line written so far has reached the file, or for `flushWait` at most.
void flush();

// "HH:MM:SS message\n", the time of day in UTC.
std::string formatLine(Instant at, const std::string& message);

// $XDG_STATE_HOME/Nolta/Nolta.log, else ~/.local/state/Nolta/Nolta.log; none without either.
std::optional<std::filesystem::path> defaultPath();
// The same rule over a given $XDG_STATE_HOME (null when unset) and home folder.
std::optional<std::filesystem::path> logPath(const char* stateHome, const std::optional<std::string>& home);

// Appends one line with one write, whole or not at all: a file grown past `maximumSize` is deleted first; a
// missing folder is created; anything but a regular file (a FIFO, a device) is left alone, without waiting.
void append(const std::filesystem::path& file, const std::string& line);

}  // namespace nolta::NoltaLog
