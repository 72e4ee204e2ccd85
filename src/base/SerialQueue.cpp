/*
 * Runs tasks on one worker that sleeps on `wake_`, while `waitUntilIdle` sleeps on `idle_`. The
 * mutex guards the task list and both flags.
 */
#include "base/SerialQueue.h"

namespace nolta {

// `worker_` is declared last, so the members `run()` uses exist before the thread starts.
SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), worker_([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

bool SerialQueue::waitUntilIdle(std::chrono::steady_clock::duration limit)
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return tasks_.empty() && !busy_; });
}

void SerialQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // Stopping ends the loop only once the list is empty, so queued tasks still run.
        if (tasks_.empty()) {
            return;  // stopping, and nothing left
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        // Unlocked while the task runs, so it can call `async` itself; `busy_` keeps waiters from
        // taking the empty list for idle.
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A failing task must not take the queue down with it.
        }
        lock.lock();
        busy_ = false;
        if (tasks_.empty()) {
            idle_.notify_all();
        }
    }
}

}  // namespace nolta
