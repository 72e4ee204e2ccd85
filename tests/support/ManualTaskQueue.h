#pragma once

#include "base/SerialQueue.h"

#include <deque>
#include <functional>

namespace nolta::testing {

// A serial queue that runs its tasks only when the test says so, on the test's thread.
class ManualTaskQueue final : public TaskQueue {
public:
    void async(std::function<void()> task) override { tasks_.push_back(std::move(task)); }

    // Runs the oldest task; false when there is none.
    bool runNext()
    {
        if (tasks_.empty()) {
            return false;
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
        return true;
    }
    // Runs tasks until none is left, also those the tasks queue.
    void runAll()
    {
        while (runNext()) {
        }
    }
    std::size_t size() const { return tasks_.size(); }

private:
    std::deque<std::function<void()>> tasks_;
};

}  // namespace nolta::testing
