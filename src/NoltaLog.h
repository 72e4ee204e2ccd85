#pragma once

#include "base/Clock.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The program's file log: one line per call, appended on a background queue. Every failure is swallowed.
namespace nolta::NoltaLog {

inline constexpr std::uintmax_t maximumSize = 256000;
inline constexpr const char* queueLabel = "de.vexa.nolta.log";

// Callable from any thread; returns at once. The time is taken at the call.
void write(const std::string& message);

// Blocks until every line written so far has reached the file.
void flush();

// "HH:MM:SS message\n", the time of day in UTC.
std::string formatLine(Instant at, const std::string& message);

// $XDG_STATE_HOME/Nolta/Nolta.log, else ~/.local/state/Nolta/Nolta.log.
std::filesystem::path defaultPath();

// Appends one line: a file grown past `maximumSize` is deleted first; a missing folder is created.
void append(const std::filesystem::path& file, const std::string& line);

}  // namespace nolta::NoltaLog
