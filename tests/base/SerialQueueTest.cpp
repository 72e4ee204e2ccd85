/*
 * Runs tasks on a SerialQueue and checks how it waits, reports exceptions and names its worker
 * thread. Tasks run one after another, so a blocked one holds back those behind it and a throwing
 * one does not.
 */
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <vector>

using namespace nolta;

namespace {

// The log's flush at exit relies on the bounded wait: a task that hangs must not hang the caller.
TEST(SerialQueueTest, ABoundedWaitGivesUpOnAStuckTaskAndTheQueueGoesOnAfterIt)
{
    SerialQueue queue("test");
    std::promise<void> release;
    auto released = release.get_future().share();
    queue.async([released] { released.wait(); });
    bool ranAfter = false;
    queue.async([&] { ranAfter = true; });

    EXPECT_FALSE(queue.waitUntilIdle(std::chrono::milliseconds(20)));
    // The second task is still queued behind the blocked one, so nothing writes ranAfter while it
    // is read here.
    EXPECT_FALSE(ranAfter);
    release.set_value();
    EXPECT_TRUE(queue.waitUntilIdle(std::chrono::seconds(30)));
    EXPECT_TRUE(ranAfter);
}

TEST(SerialQueueTest, AFailingTaskIsLoggedWithTheQueueAndTheNextTaskStillRuns)
{
    std::mutex mutex;
    std::vector<std::string> lines;
    SerialQueue queue("de.vexa.nolta.test", [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    queue.async([] { throw std::runtime_error("Datei fehlt"); });
    // An int carries no what() text, so the log line falls back to a fixed wording.
    queue.async([] { throw 42; });
    bool ranAfter = false;
    queue.async([&] { ranAfter = true; });
    // The log lines and ranAfter are complete only once the queue has run dry.
    queue.waitUntilIdle();

    EXPECT_TRUE(ranAfter);
    std::lock_guard lock(mutex);
    EXPECT_EQ(lines, (std::vector<std::string>{"Aufgabe fehlgeschlagen in de.vexa.nolta.test: Datei fehlt",
                                               "Aufgabe fehlgeschlagen in de.vexa.nolta.test: unbekannter Fehler"}));
}

TEST(SerialQueueTest, TheWorkerThreadCarriesTheLabelsName)
{
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"de.vexa.nolta.cover", "nolta.cover"},
        {"de.vexa.nolta.music-application", "nolta.music-app"},  // 15 bytes at most
        {"test", "test"},
    };
    for (const auto& c : cases) {
        SerialQueue queue(c.label);
        std::promise<std::string> seen;
        queue.async([&] {
            // Linux limits a thread name to 15 bytes and a terminating zero. The name is read
            // inside the task because pthread_self() must be the worker.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            seen.set_value(name);
        });
        EXPECT_EQ(seen.get_future().get(), c.name) << c.label;
    }
}

}  // namespace
