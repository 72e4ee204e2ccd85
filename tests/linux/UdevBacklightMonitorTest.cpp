/*
 * Runs UdevBacklightMonitor against small sysfs trees built in temporary folders, so the choice
 * and the readings don't depend on the machine's own backlight. The first test calls the static
 * functions for choosing and reading directly; the second starts the monitor and collects what its
 * handlers report. Reports can come from the monitor's thread, so the test waits on a condition
 * variable for the first one, and calls stop() before it reads the lists without the lock.
 */
#include "platform/linux/udev/UdevBacklightMonitor.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace nolta;
using nolta::testing::TemporaryFolder;

namespace {

void backlight(const std::filesystem::path& sysfs, const std::string& name, const char* type, const char* brightness,
               const char* maximum)
{
    const auto folder = sysfs / "class" / "backlight" / name;
    std::filesystem::create_directories(folder);
    for (auto [file, text] : {std::pair{"type", type}, {"brightness", brightness}, {"max_brightness", maximum}}) {
        // A null text leaves the file out altogether, which is how a case gets a backlight without
        // a brightness or a maximum.
        if (text) {
            std::ofstream(folder / file) << text << "\n";
        }
    }
}

// The desktops' choice: the firmware's before the platform's before a raw one, the first by name among equals.
TEST(UdevBacklightMonitor, ChoosesTheFirmwaresBacklightAndReadsItsFraction)
{
    TemporaryFolder sysfs("nolta-sysfs-");
    EXPECT_EQ(UdevBacklightMonitor::chosenBacklight(sysfs.path()), std::filesystem::path());
    backlight(sysfs.path(), "intel_backlight", "raw", "120", "1200");
    EXPECT_EQ(UdevBacklightMonitor::chosenBacklight(sysfs.path()).filename(), "intel_backlight");
    // The type outweighs the name: intel_backlight sorts first but is raw.
    backlight(sysfs.path(), "thinkpad_screen", "platform", "7", "15");
    EXPECT_EQ(UdevBacklightMonitor::chosenBacklight(sysfs.path()).filename(), "thinkpad_screen");
    // acpi_video1 is made first, so acpi_video0 wins by its name and not by the order of creation.
    backlight(sysfs.path(), "acpi_video1", "firmware", "50", "100");
    backlight(sysfs.path(), "acpi_video0", "firmware", "70", "100");
    const auto chosen = UdevBacklightMonitor::chosenBacklight(sysfs.path());
    EXPECT_EQ(chosen.filename(), "acpi_video0");
    EXPECT_DOUBLE_EQ(*UdevBacklightMonitor::readBrightness(chosen), 0.7);

    const struct {
        const char* brightness;
        const char* maximum;
        // Empty where no fraction can be had, as with a maximum of 0; a brightness of 0 is a real
        // reading and gives 0.0.
        std::optional<double> expected;
    } cases[] = {
        {"0", "100", 0.0}, {"100", "100", 1.0}, {"937", "937", 1.0}, {"1", "0", std::nullopt},
        {"x", "100", std::nullopt}, {nullptr, "100", std::nullopt}, {"5", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case: in a shared one the last case would still find the maximum
        // of 100 left by an earlier one and read 5 / 100 = 0.05.
        TemporaryFolder one("nolta-sysfs-");
        backlight(one.path(), "bl", "raw", c.brightness, c.maximum);
        EXPECT_EQ(UdevBacklightMonitor::readBrightness(one.path() / "class" / "backlight" / "bl"), c.expected)
            << (c.brightness ? c.brightness : "-") << " / " << (c.maximum ? c.maximum : "-");
    }
}

// Started, the monitor reports the brightness it finds, or once that there is none; stopped, it has ended its
// thread and reports nothing more.
TEST(UdevBacklightMonitor, ReportsTheStartOrThatThereIsNone)
{
    struct Reports {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<double> values;
        std::vector<std::string> reasons;
        bool waitFor(const std::function<bool()>& done)
        {
            std::unique_lock lock(mutex);
            // The lock is held whenever done runs, so done may read both lists. The result is
            // false if done still fails after ten seconds.
            return changed.wait_for(lock, std::chrono::seconds(10), done);
        }
    };
    auto handlers = [](Reports& r) {
        return BacklightMonitorHandlers{[&r](double b) {
                                            std::lock_guard lock(r.mutex);
                                            r.values.push_back(b);
                                            r.changed.notify_all();
                                        },
                                        [&r](const std::string& reason) {
                                            std::lock_guard lock(r.mutex);
                                            r.reasons.push_back(reason);
                                            r.changed.notify_all();
                                        }};
    };
    TemporaryFolder empty("nolta-sysfs-");
    {
        // Declared before the monitor and so destroyed after it, because the handlers keep a
        // reference to it.
        Reports reports;
        UdevBacklightMonitor monitor(empty.path());
        monitor.start(handlers(reports));
        ASSERT_TRUE(reports.waitFor([&] { return !reports.reasons.empty(); }));
        monitor.stop();
        EXPECT_EQ(reports.reasons.size(), 1u);
        EXPECT_TRUE(reports.values.empty());
    }
    TemporaryFolder sysfs("nolta-sysfs-");
    backlight(sysfs.path(), "bl", "firmware", "250", "1000");
    Reports reports;
    UdevBacklightMonitor monitor(sysfs.path());
    monitor.start(handlers(reports));
    ASSERT_TRUE(reports.waitFor([&] { return !reports.values.empty() || !reports.reasons.empty(); }));
    monitor.stop();
    // Where there are no udev events at all (a container without them), the reason says so.
    if (reports.values.empty()) {
        GTEST_SKIP() << reports.reasons.front();
    }
    // 250 / 1000 = 0.25, which a double holds exactly; comparing the whole list also demands a
    // single report.
    EXPECT_EQ(reports.values, std::vector<double>{0.25});
}

}  // namespace
