/*
 * Checks which screen NotchGeometry::current picks and what notch size it derives from it. Each
 * table row is loaded into a FakeScreens, the geometry is computed twice from that same object,
 * and the first result must equal both the row's expectation and the second result. A separate
 * test covers the equality operators that these comparisons rely on.
 */
#include "Notch/NotchGeometry.h"
#include "support/FakeScreens.h"

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

const Rect notebookFrame{0, 0, 1512, 982};
// Starts at x = 1512, the notebook's right edge, so the two frames adjoin without overlapping and
// the expected screenFrame shows which screen was chosen.
const Rect externalFrame{1512, 0, 2560, 1440};

struct GeometryCase {
    const char* name;
    std::vector<ScreenInfo> screens;
    std::optional<std::size_t> main;
    NotchGeometry expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GeometryCase; failures then show the case name.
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

// Only the right area is removed, so the 32 inset remains: the expected result keeps height 32 but
// falls back to width 190 and hasNotch false.
ScreenInfo oneAuxiliaryArea()
{
    auto s = FakeScreens::notched(notebookFrame, 200, 32);
    s.auxiliaryTopRightArea.reset();
    return s;
}

ScreenInfo zeroSized()
{
    return FakeScreens::plain({0, 0, 0, 0}, 0);
}

// The visible frame overhangs on every side (y runs from -10 to 890 against 0 to 800), and the
// expected notch height is still the fallback of 24.
ScreenInfo visibleLargerThanFrame()
{
    ScreenInfo s = FakeScreens::plain({0, 0, 1280, 800}, 0);
    s.visibleFrame = {-10, -10, 1300, 900};
    return s;
}

// The number after each screen list is the main screen's index in it. In the second case index 0
// is the external screen, yet the notebook is expected, because a notch outranks being main. Names
// become part of the test names, so they must be unique and use only letters and digits.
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

TEST(NotchGeometryEquality, ComparesEveryField)
{
    const NotchGeometry base{notebookFrame, {200, 32}, true};
    // The copy is reset from base before each further change, so every inequality comes from one
    // differing field.
    auto other = base;
    EXPECT_EQ(base, other);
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
