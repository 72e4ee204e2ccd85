/*
 * Tasks pass through a deque guarded by one mutex: async appends and wakes the worker, whose loop
 * takes the front task and runs it with the mutex released. Destruction sets a flag and joins; the
 * loop ends only once the deque is empty, so queued tasks still run. Waiters sleep on a second
 * condition variable.
 */
#include "base/SerialQueue.h"

#include "NoltaLog.h"

#include <algorithm>
#include <exception>
#include <pthread.h>
#include <string_view>

namespace nolta {

// worker_ is declared last, so its thread starts after the members it uses are initialised.
SerialQueue::SerialQueue(std::string label, Log log)
    : label_(std::move(label)), log_(log ? std::move(log) : Log(&NoltaLog::write)), worker_([this] { run(); })
{
}

std::string SerialQueue::threadName(const std::string& label)
{
    constexpr std::string_view ours = "de.vexa.";
    std::string name = label.rfind(ours, 0) == 0 ? label.substr(ours.size()) : label;
    name.resize(std::min<std::size_t>(name.size(), 15));
    return name;
}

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
    // An empty deque is not enough: the running task has already left it, and only busy_ still
    // shows it.
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

bool SerialQueue::waitUntilIdle(std::chrono::steady_clock::duration limit)
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return tasks_.empty() && !busy_; });
}

void SerialQueue::run()
{
    pthread_setname_np(pthread_self(), threadName(label_).c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return;  // stopping, and nothing left
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        // Unlocked so that a task can itself call async; std::mutex must not be locked twice by
        // one thread.
        lock.unlock();
        runGuarded(task);
        lock.lock();
        busy_ = false;
        if (tasks_.empty()) {
            idle_.notify_all();
        }
    }
}

// A failing task must not take the queue down with it, nor go unnoticed.
void SerialQueue::runGuarded(const std::function<void()>& task)
{
    try {
        task();
    } catch (const std::exception& error) {
        log_("Aufgabe fehlgeschlagen in " + label_ + ": " + error.what());
    } catch (...) {
        log_("Aufgabe fehlgeschlagen in " + label_ + ": unbekannter Fehler");
    }
}

}  // namespace nolta
