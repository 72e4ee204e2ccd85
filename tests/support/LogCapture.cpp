/*
 * Reads back what the log gained since a capture was made: the constructor notes the file's size
 * and lines() starts reading at that offset. Both flush first, so that lines still waiting to be
 * written land on the right side of the mark.
 */
#include "support/LogCapture.h"

#include "NoltaLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nolta::testing {

namespace {

namespace fs = std::filesystem;

// Set before the log's first line, which fixes its file for the rest of the process.
struct PrivateStateFolder {
    fs::path folder;
    PrivateStateFolder()
    {
        char name[] = "/tmp/nolta-log-capture-XXXXXX";
        folder = mkdtemp(name);
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~PrivateStateFolder()
    {
        NoltaLog::flush();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

fs::path logFile()
{
    static PrivateStateFolder state;
    return NoltaLog::defaultPath().value_or(state.folder / "Nolta" / "Nolta.log");
}

std::uintmax_t sizeOf(const fs::path& file)
{
    // A log file that does not exist yet counts as empty, so the capture starts at offset 0.
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

}  // namespace

LogCapture::LogCapture()
{
    const auto file = logFile();
    NoltaLog::flush();
    start_ = sizeOf(file);
}

LogCapture::~LogCapture()
{
    NoltaLog::flush();
}

std::vector<std::string> LogCapture::lines() const
{
    NoltaLog::flush();
    std::ifstream in(logFile(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(start_));
    std::vector<std::string> messages;
    std::string line;
    while (std::getline(in, line)) {
        // The time takes eight characters and a space: "12:34:56 ready" becomes "ready".
        messages.push_back(line.size() > 9 ? line.substr(9) : std::string());  // "HH:MM:SS "
    }
    return messages;
}

}  // namespace nolta::testing
