#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nolta::testing {

// What the program's file log received during a test. The first capture of a test program points the log
// at a private folder (so tests never write into the user's log); each capture sees the lines written
// after it was made.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();  // waits for the lines still on their way, so none is left for the program's exit
    // The messages, without their time of day, in order.
    std::vector<std::string> lines() const;

private:
    std::uintmax_t start_ = 0;
};

}  // namespace nolta::testing
