/*
 * Checks which environment variables the program picks for Qt before it starts, and that setting
 * one is refused once a second thread runs. The checks sit inside gtest exit and death statements,
 * so changes to the environment and aborts happen in a child and the parent sees just its exit
 * code and stderr. Within a child the variables are set up first, then ProcessEnvironment is
 * asked.
 */
#include "platform/linux/ProcessEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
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

// Joins the variables in the order they come, with a space after each, so comparing the text
// checks names, values and order at once. The expected strings end in a space for that reason.
std::string chosenOf(const std::vector<ProcessEnvironment::Variable>& variables)
{
    std::string text;
    for (const auto& variable : variables) {
        text += variable.name + "=" + variable.value + " ";
    }
    return text;
}

TEST_F(ProcessEnvironmentTest, ChoosesQtsPlatformAndKeepsWhatTheUserSet)
{
    const struct {
        const char* platform;  // as the session has it; null: unset
        const char* chosen;
    } cases[] = {
        // Without an X server to ask, a refresh of 60 Hz; the user's 4 rasteriser threads stay.
        {nullptr, "QT_QPA_PLATFORM=xcb QT_QPA_UPDATE_IDLE_TIME=16 QSG_NO_DEPTH_BUFFER=1 "},
        {"", "QT_QPA_PLATFORM=xcb QT_QPA_UPDATE_IDLE_TIME=16 QSG_NO_DEPTH_BUFFER=1 "},
        {"wayland", "QT_QPA_PLATFORM=xcb QT_QPA_UPDATE_IDLE_TIME=16 QSG_NO_DEPTH_BUFFER=1 "},
        {"wayland-egl", "QT_QPA_PLATFORM=xcb QT_QPA_UPDATE_IDLE_TIME=16 QSG_NO_DEPTH_BUFFER=1 "},
        {"offscreen", "QT_QPA_UPDATE_IDLE_TIME=16 QSG_NO_DEPTH_BUFFER=1 "},
    };
    for (const auto& c : cases) {
        // The variables are set or cleared in the child, so no case leaks into the next. What was
        // chosen goes to stderr, which gtest prints when the exit code is not the expected 0.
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
                const std::string chosen = chosenOf(ProcessEnvironment::chosen());
                std::fputs(chosen.c_str(), stderr);
                std::exit(chosen == c.chosen ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (c.platform ? c.platform : "(unset)");
    }
}

TEST_F(ProcessEnvironmentTest, AbortsWhenASecondThreadRuns)
{
    // The death has to come with this message: a child that ended for another reason would not
    // match it.
    EXPECT_DEATH(
        {
            std::mutex mutex;
            std::condition_variable started;
            bool running = false;
            std::thread reader([&] {
                std::unique_lock lock(mutex);
                running = true;
                started.notify_all();
                // The predicate never holds, so the thread stays alive, while waiting gives up the
                // mutex and lets the main thread see running. The count is therefore surely 2 when
                // the check is made.
                started.wait(lock, [] { return false; });
            });
            std::unique_lock lock(mutex);
            started.wait(lock, [&] { return running; });
            lock.unlock();
            ProcessEnvironment::requireOneThread("NOLTA_TEST_VARIABLE");
            reader.detach();
        },
        "NOLTA_TEST_VARIABLE would be set with 2 threads running");
    // Alone in its process the same call lets it go on.
    EXPECT_EXIT(
        {
            ProcessEnvironment::requireOneThread("NOLTA_TEST_VARIABLE");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
