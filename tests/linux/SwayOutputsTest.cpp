/*
 * Feeds fixed JSON replies to SwayOutputs::parseOutputs and compares the whole list it returns, so
 * order and number count as well as the fields. Each row of the table runs as its own test, named
 * after the row. A reply that is no JSON list, and entries without a usable name or size, lead to
 * a shorter or empty list, not to an error.
 */
#include "platform/linux/sway/SwayOutputs.h"

#include <gtest/gtest.h>

using nolta::SwayOutputs;

namespace {

using Outputs = std::vector<SwayOutputs::Output>;

struct ParseCase {
    const char* name;
    const char* reply;
    Outputs expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ParseCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class SwayOutputsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SwayOutputsParse, KeepsTheActiveOutputsWithTheirLogicalRectangles)
{
    // HEADLESS-2 at x 1920 stays ahead of HEADLESS-1 at x 0, and its width stays 960 despite the
    // scale of 2.0.
    EXPECT_EQ(SwayOutputs::parseOutputs(GetParam().reply), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SwayOutputsParse,
    ::testing::Values(
        ParseCase{"TwoActiveInSwaysOrder",
                  R"([{"name": "HEADLESS-2", "active": true, "scale": 2.0,
                       "rect": {"x": 1920, "y": 0, "width": 960, "height": 540}},
                      {"name": "HEADLESS-1", "active": true, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}}])",
                  {{"HEADLESS-2", 1920, 0, 960, 540}, {"HEADLESS-1", 0, 0, 1920, 1080}}},
        // A disabled output keeps its last rectangle in the reply.
        ParseCase{"InactiveLeftOut",
                  R"([{"name": "eDP-1", "active": false, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}},
                      {"name": "HDMI-A-1", "active": true, "rect": {"x": -2560, "y": -360, "width": 2560, "height": 1440}}])",
                  {{"HDMI-A-1", -2560, -360, 2560, 1440}}},
        ParseCase{"WithoutNameOrSizeLeftOut",
                  R"([{"active": true, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}},
                      {"name": "DP-1", "active": true, "rect": {"x": 0, "y": 0, "width": 0, "height": 1080}},
                      {"name": "DP-2", "active": true}])",
                  {}},
        ParseCase{"NotAList", R"({"success": false})", {}},
        ParseCase{"NotJson", "i3-ipc", {}},
        ParseCase{"WrongTypesLeftOut", R"([{"name": 7, "active": "yes"}, 3, null])", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
