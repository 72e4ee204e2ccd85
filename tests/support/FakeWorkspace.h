/*
 * Appends each URL it is asked to open or reveal to a public list, in call order with repeats
 * kept, and launches nothing.
 */
#pragma once

#include "platform/Workspace.h"

#include <string>
#include <vector>

namespace nolta::testing {

// Records what was opened and revealed.
class FakeWorkspace final : public Workspace {
public:
    std::vector<std::string> opened;
    std::vector<std::string> revealed;

    void open(const std::string& url) override { opened.push_back(url); }
    void revealInFileViewer(const std::string& fileURL) override { revealed.push_back(fileURL); }
};

}  // namespace nolta::testing
