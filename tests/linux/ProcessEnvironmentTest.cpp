#include "platform/linux/ProcessEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

using namespace nolta;

namespace {

// Each case runs in a child started afresh, whose only thread is its own, whatever this test program's
// other tests have started.
class ProcessEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

bool equals(const char* name, const char* value)
{
    const char* current = std::getenv(name);
    return current && std::string(current) == value;
}

TEST_F(ProcessEnvironmentTest, ChoosesQtsPlatformAndKeepsWhatTheUserSet)
{
    const struct {
        const char* platform;  // as the session has it; null: unset
        const char* expected;
    } cases[] = {{nullptr, "xcb"}, {"", "xcb"}, {"wayland", "xcb"}, {"wayland-egl", "xcb"}, {"offscreen", "offscreen"}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                if (c.platform) {
                    ::setenv("QT_QPA_PLATFORM", c.platform, 1);
                } else {
                    ::unsetenv("QT_QPA_PLATFORM");
                }
                ::setenv("LP_NUM_THREADS", "4", 1);
                ::unsetenv("QSG_NO_DEPTH_BUFFER");
                ::unsetenv("DISPLAY");
                ::unsetenv("QT_QPA_UPDATE_IDLE_TIME");
                ProcessEnvironment::prepare();
                // Without an X server to ask, a refresh of 60 Hz.
                std::exit(equals("QT_QPA_PLATFORM", c.expected) && equals("LP_NUM_THREADS", "4") &&
                                  equals("QSG_NO_DEPTH_BUFFER", "1") && equals("QT_QPA_UPDATE_IDLE_TIME", "16")
                              ? 0
                              : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (c.platform ? c.platform : "(unset)");
    }
}

TEST_F(ProcessEnvironmentTest, AbortsWhenASecondThreadRuns)
{
    EXPECT_DEATH(
        {
            std::mutex mutex;
            std::condition_variable started;
            bool running = false;
            std::thread reader([&] {
                std::unique_lock lock(mutex);
                running = true;
                started.notify_all();
                started.wait(lock, [] { return false; });
            });
            std::unique_lock lock(mutex);
            started.wait(lock, [&] { return running; });
            lock.unlock();
            ProcessEnvironment::set("NOLTA_TEST_VARIABLE", "1");
            reader.detach();
        },
        "NOLTA_TEST_VARIABLE would be set with 2 threads running");
    // The same call alone in its process sets the variable.
    EXPECT_EXIT(
        {
            ProcessEnvironment::set("NOLTA_TEST_VARIABLE", "1");
            std::exit(equals("NOLTA_TEST_VARIABLE", "1") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
