/*
 * Checks how a list of screens and a setting turn into the notch's place and size. Both tables
 * take one path: a case fills a FakeScreens with its list and main index, NotchGeometry is asked,
 * and the answer is compared with the value beside the case. The first table passes no setting;
 * the second passes one and checks which screen it picks. Plain tests for the label and for
 * equality follow.
 */
#include "Notch/NotchGeometry.h"
#include "support/FakeScreens.h"

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

// The external screen starts at x 1512, where the notebook's width ends, so the two lie side by
// side without overlap.
const Rect notebookFrame{0, 0, 1512, 982};
const Rect externalFrame{1512, 0, 2560, 1440};

struct GeometryCase {
    const char* name;
    std::vector<ScreenInfo> screens;
    std::optional<std::size_t> main;
    NotchGeometry expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the struct's bytes.
void PrintTo(const GeometryCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotchGeometryCases : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(NotchGeometryCases, ChoosesTheScreenAndSizesTheNotch)
{
    FakeScreens screens;
    screens.list = GetParam().screens;
    screens.mainIndex = GetParam().main;
    const auto geometry = NotchGeometry::current(screens);
    EXPECT_EQ(geometry, GetParam().expected) << geometry.screenFrame.width() << " " << geometry.notchSize.width
                                             << "x" << geometry.notchSize.height;
    EXPECT_EQ(NotchGeometry::current(screens), geometry);  // recomputing changes nothing
}

ScreenInfo oneAuxiliaryArea()
{
    // Keeps the top inset of a notched screen but drops one of the two side areas. The case below
    // then expects the fallback width 190 with the inset's height, 32, and no notch.
    auto s = FakeScreens::notched(notebookFrame, 200, 32);
    s.auxiliaryTopRightArea.reset();
    return s;
}

ScreenInfo zeroSized()
{
    return FakeScreens::plain({0, 0, 0, 0}, 0);
}

ScreenInfo visibleLargerThanFrame()
{
    // A menu bar height taken as the gap between the tops of the two frames would be negative
    // here; the case expects the fallback height 24.
    ScreenInfo s = FakeScreens::plain({0, 0, 1280, 800}, 0);
    s.visibleFrame = {-10, -10, 1300, 900};
    return s;
}

// Without a notch the width is 190 and the height is the chosen screen's menu bar: main index 1
// gives the external screen's 30, not the notebook's 24, and a bar of 0 gives 24. Case names
// become test names, so they hold letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(
    Screens, NotchGeometryCases,
    ::testing::Values(
        GeometryCase{"NotchedNotebookIsMain", {FakeScreens::notched(notebookFrame, 200, 32),
                                               FakeScreens::plain(externalFrame, 24)},
                     0, {notebookFrame, {200, 32}, true}},
        GeometryCase{"NotchedNotebookBesideAMainExternal", {FakeScreens::plain(externalFrame, 24),
                                                            FakeScreens::notched(notebookFrame, 200, 32)},
                     0, {notebookFrame, {200, 32}, true}},
        GeometryCase{"NoNotchTakesMainWithMenuBarHeight", {FakeScreens::plain(notebookFrame, 24),
                                                           FakeScreens::plain(externalFrame, 30)},
                     1, {externalFrame, {190, 30}, false}},
        GeometryCase{"HiddenMenuBarGives24", {FakeScreens::plain(notebookFrame, 0)}, 0,
                     {notebookFrame, {190, 24}, false}},
        GeometryCase{"InsetWithOneAuxiliaryAreaFallsBack", {oneAuxiliaryArea()}, 0,
                     {notebookFrame, {190, 32}, false}},
        GeometryCase{"NoMainScreenTakesTheFirst", {FakeScreens::plain(externalFrame, 28),
                                                   FakeScreens::plain(notebookFrame, 24)},
                     std::nullopt, {externalFrame, {190, 28}, false}},
        GeometryCase{"ZeroSizedScreen", {zeroSized()}, 0, {{0, 0, 0, 0}, {190, 24}, false}},
        GeometryCase{"VisibleFrameLargerThanFrame", {visibleLargerThanFrame()}, 0,
                     {{0, 0, 1280, 800}, {190, 24}, false}},
        GeometryCase{"NoScreenAtAll", {}, std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

ScreenInfo named(ScreenInfo screen, const char* name)
{
    screen.name = name;
    return screen;
}

struct ChoiceCase {
    const char* name;
    std::vector<ScreenInfo> screens;
    std::optional<std::size_t> main;
    std::string setting;
    std::optional<std::string> chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenChoiceCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ScreenChoiceCases, TheSettingNamesTheScreenWhileItIsConnected)
{
    FakeScreens screens;
    screens.list = GetParam().screens;
    screens.mainIndex = GetParam().main;
    const auto chosen = NotchGeometry::chosenScreen(screens, GetParam().setting);
    // Stops when just one side names a screen, so the expected name can be dereferenced below.
    ASSERT_EQ(chosen.has_value(), GetParam().chosen.has_value());
    if (chosen) {
        EXPECT_EQ(chosen->name, *GetParam().chosen);
        // Ties the two ways together: the geometry for a setting must be that of the screen chosen
        // for it.
        EXPECT_EQ(NotchGeometry::current(screens, GetParam().setting), NotchGeometry::on(*chosen));
    }
}

const ScreenInfo builtIn = named(FakeScreens::plain(notebookFrame, 24), "eDP-1");
const ScreenInfo external = named(FakeScreens::plain(externalFrame, 0), "HDMI-A-1");
const ScreenInfo notchedBuiltIn = named(FakeScreens::notched(notebookFrame, 200, 32), "eDP-1");

// A setting that matches no connected name falls back as "main" does: to a notched screen first,
// then the main one, then the first in the list. So "DP-3" gives eDP-1 at main index 0, and a
// removed eDP-1 with no main screen gives HDMI-A-1.
INSTANTIATE_TEST_SUITE_P(
    Settings, ScreenChoiceCases,
    ::testing::Values(
        ChoiceCase{"MainTakesTheMainScreen", {builtIn, external}, 1, "main", "HDMI-A-1"},
        ChoiceCase{"MainPrefersTheCameraHousing", {external, notchedBuiltIn}, 0, "main", "eDP-1"},
        ChoiceCase{"EmptyIsMain", {builtIn, external}, 0, "", "eDP-1"},
        ChoiceCase{"NamedAndPresent", {builtIn, external}, 0, "HDMI-A-1", "HDMI-A-1"},
        // A chosen screen wins over the camera housing: the user asked for it.
        ChoiceCase{"NamedBesideANotch", {notchedBuiltIn, external}, 0, "HDMI-A-1", "HDMI-A-1"},
        ChoiceCase{"NamedAndAbsent", {builtIn, external}, 0, "DP-3", "eDP-1"},
        ChoiceCase{"NamesAreExact", {builtIn, external}, 0, "hdmi-a-1", "eDP-1"},
        ChoiceCase{"RemovedWhileChosen", {builtIn}, 0, "HDMI-A-1", "eDP-1"},
        ChoiceCase{"RemovedAndNoMainLeft", {external}, std::nullopt, "eDP-1", "HDMI-A-1"},
        ChoiceCase{"NoScreenAtAll", {}, std::nullopt, "HDMI-A-1", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotchGeometryLabel, NamesTheScreenAndItsSizeInWholePoints)
{
    EXPECT_EQ(NotchGeometry::label(named(FakeScreens::plain({1920, 0, 1920, 1080}, 0), "HDMI-A-1")),
              "HDMI-A-1 (1920 × 1080)");
    // Sizes are rounded, not cut off: 1279.6 by 719.5 must not read 1279 × 719.
    EXPECT_EQ(NotchGeometry::label(named(FakeScreens::plain({0, 0, 1279.6, 719.5}, 0), "HEADLESS-2")),
              "HEADLESS-2 (1280 × 720)");
}

TEST(NotchGeometryEquality, ComparesEveryField)
{
    const NotchGeometry base{notebookFrame, {200, 32}, true};
    auto other = base;
    EXPECT_EQ(base, other);
    // Each step changes one field of a fresh copy of the base, so a comparison that skipped that
    // field would fail at its own line.
    other.hasNotch = false;
    EXPECT_NE(base, other);
    other = base;
    other.screenFrame.origin.x = 1;
    EXPECT_NE(base, other);
    other = base;
    other.notchSize.height = 33;
    EXPECT_NE(base, other);
}

}  // namespace
