#include "Notch/LaunchAtLogin.h"
#include "support/FakeLoginItems.h"

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

TEST(LaunchAtLoginTest, StartsOnOnlyWhenTheServiceReportsEnabled)
{
    const struct {
        LoginItemStatus status;
        bool on;
    } cases[] = {{LoginItemStatus::Enabled, true},
                 {LoginItemStatus::NotRegistered, false},
                 {LoginItemStatus::RequiresApproval, false},
                 {LoginItemStatus::NotFound, false}};
    for (const auto& c : cases) {
        FakeLoginItems items;
        items.current = c.status;
        EXPECT_EQ(LaunchAtLogin(items).isOn(), c.on);
        EXPECT_EQ(items.registerCalls + items.unregisterCalls, 0);
    }
}

TEST(LaunchAtLoginTest, SwitchingRegistersOrUnregisters)
{
    FakeLoginItems items;
    LaunchAtLogin toggle(items);
    toggle.set(true);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(items.current, LoginItemStatus::Enabled);
    toggle.set(true);  // no change, no call
    EXPECT_EQ(items.registerCalls, 1);

    toggle.set(false);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(items.current, LoginItemStatus::NotRegistered);
    EXPECT_EQ(items.unregisterCalls, 1);
}

TEST(LaunchAtLoginTest, AFailedCallShowsWhatTheServiceReportsAndRunsTheToggleOnceMore)
{
    struct Case {
        const char* name;
        LoginItemStatus status;
        bool switchTo;
        bool shownAfter;
        int registerCalls;
        int unregisterCalls;
    };
    const Case cases[] = {
        // Refused on: springs back to off, and the corrected value is applied once (an unregister).
        {"refused on", LoginItemStatus::NotRegistered, true, false, 1, 1},
        // Awaiting approval reads as off; a refused register leaves it off.
        {"refused on, approval pending", LoginItemStatus::RequiresApproval, true, false, 1, 1},
        // Refused off while enabled: springs back to on with one more register.
        {"refused off", LoginItemStatus::Enabled, false, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoginItems items;
        items.current = c.status;
        LaunchAtLogin toggle(items);
        items.refuses = true;
        toggle.set(c.switchTo);
        EXPECT_EQ(toggle.isOn(), c.shownAfter);
        EXPECT_EQ(items.registerCalls, c.registerCalls);
        EXPECT_EQ(items.unregisterCalls, c.unregisterCalls);
    }
}

TEST(LaunchAtLoginTest, AFailedCallThatTheServiceDidCarryOutKeepsTheNewValue)
{
    // Enabled elsewhere meanwhile: the refused register still leaves the login item on, so nothing springs back.
    FakeLoginItems items;
    LaunchAtLogin toggle(items);
    items.current = LoginItemStatus::Enabled;
    items.refuses = true;
    toggle.set(true);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(items.registerCalls, 1);
    EXPECT_EQ(items.unregisterCalls, 0);
}

}  // namespace
