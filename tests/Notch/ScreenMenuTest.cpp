/*
 * Checks the entries of the menu that picks the notch's screen. Each case passes a setting with
 * the same two fake screens to ScreenMenu and compares the whole list: texts, setting values,
 * check marks and order.
 */
#include "Notch/ScreenMenu.h"
#include "support/FakeScreens.h"

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

ScreenInfo named(Rect frame, const char* name)
{
    ScreenInfo screen = FakeScreens::plain(frame, 0);
    screen.name = name;
    return screen;
}

// An expected entry holds its text, the setting value it stands for and whether it is checked.
struct MenuCase {
    const char* name;
    std::string setting;
    std::vector<ScreenMenuEntry> expected;
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenMenuCases : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ScreenMenuCases, ListsTheMainScreenAndEachOutputAndChecksTheSetting)
{
    FakeScreens screens;
    screens.list = {named({0, 0, 1920, 1200}, "eDP-1"), named({1920, 0, 2560, 1440}, "HDMI-A-1")};
    EXPECT_EQ(ScreenMenu::entries(screens, GetParam().setting), GetParam().expected);
}

// The entry for the main screen comes first, then the screens in list order. An empty setting
// checks the same entry as "main". The labels carry the size but not the position: the screen at x
// 1920 reads just 2560 × 1440.
INSTANTIATE_TEST_SUITE_P(
    Settings, ScreenMenuCases,
    ::testing::Values(
        MenuCase{"Main", "main",
                 {{"Hauptbildschirm", "main", true}, {"eDP-1 (1920 × 1200)", "eDP-1", false},
                  {"HDMI-A-1 (2560 × 1440)", "HDMI-A-1", false}}},
        MenuCase{"Named", "HDMI-A-1",
                 {{"Hauptbildschirm", "main", false}, {"eDP-1 (1920 × 1200)", "eDP-1", false},
                  {"HDMI-A-1 (2560 × 1440)", "HDMI-A-1", true}}},
        // The notch is on the main screen meanwhile, but the user's choice stays: nothing is checked.
        MenuCase{"NamedAbsent", "DP-3",
                 {{"Hauptbildschirm", "main", false}, {"eDP-1 (1920 × 1200)", "eDP-1", false},
                  {"HDMI-A-1 (2560 × 1440)", "HDMI-A-1", false}}},
        MenuCase{"Empty", "",
                 {{"Hauptbildschirm", "main", true}, {"eDP-1 (1920 × 1200)", "eDP-1", false},
                  {"HDMI-A-1 (2560 × 1440)", "HDMI-A-1", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
