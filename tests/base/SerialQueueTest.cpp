#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <future>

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
    EXPECT_FALSE(ranAfter);
    release.set_value();
    EXPECT_TRUE(queue.waitUntilIdle(std::chrono::seconds(30)));
    EXPECT_TRUE(ranAfter);
}

}  // namespace
