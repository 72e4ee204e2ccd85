#include "base/Reconnection.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace nolta {
namespace {

const Instant start = Instant::fromAbsolute(1000);

// One step: seconds after the start, and whether the connection came up then or failed.
struct Step {
    double at;
    bool up;
    std::optional<double> wait;  // for a failure: the wait it gives
};

struct Case {
    const char* name;
    Reconnection::Rules rules;
    std::vector<Step> steps;
};

class ReconnectionCases : public testing::TestWithParam<Case> {};

TEST_P(ReconnectionCases, GivesEachWait)
{
    Reconnection reconnection(GetParam().rules);
    for (const Step& step : GetParam().steps) {
        if (step.up) {
            reconnection.connected(start + step.at);
            continue;
        }
        EXPECT_EQ(reconnection.failed(start + step.at), step.wait) << GetParam().name << " at " << step.at;
    }
}

const Reconnection::Rules wayland{0.5, 8, 5, 60};

INSTANTIATE_TEST_SUITE_P(
    Rules, ReconnectionCases,
    testing::Values(
        // Each new connection fails at once: 0.5, 1, 2, 4, 8 s, then no more.
        Case{"fails at once",
             wayland,
             {{0, true, {}},
              {10, false, 0.5},
              {10.5, true, {}},
              {10.6, false, 1},
              {11.6, true, {}},
              {11.7, false, 2},
              {13.7, true, {}},
              {13.8, false, 4},
              {17.8, true, {}},
              {17.9, false, 8},
              {25.9, true, {}},
              {26, false, std::nullopt},
              {27, false, std::nullopt}}},
        // New connections that do not come up count as failures too.
        Case{"never up", wayland, {{0, false, 0.5}, {0.5, false, 1}, {1.5, false, 2}}},
        // A connection up for the steady time starts the count again; one short of it does not.
        Case{"steady resets",
             wayland,
             {{0, true, {}},
              {1, false, 0.5},
              {1.5, true, {}},
              {61.5, false, 0.5},
              {62, true, {}},
              {121.9, false, 1}}},
        // The wait stops growing at the longest.
        Case{"longest caps", {1, 3, 6, 60}, {{0, false, 1}, {1, false, 2}, {3, false, 3}, {6, false, 3}}}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ') {
                c = '_';
            }
        }
        return name;
    });

}  // namespace
}  // namespace nolta
