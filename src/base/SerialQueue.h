#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace nolta {

// Where work that must not run on the main thread goes: tasks run one at a time, in submission order.
class TaskQueue {
public:
    virtual ~TaskQueue() = default;
    // Never blocks on the work itself.
    virtual void async(std::function<void()> task) = 0;
};

// One worker thread that runs submitted tasks one at a time, in submission order: the one way Nolta runs work
// off the main thread. The thread is named after the label (see threadName). A task that throws is logged
// and the queue goes on with the next.
class SerialQueue final : public TaskQueue {
public:
    using Log = std::function<void(const std::string& line)>;

    // `log` takes the line about a failed task; the file log when none is given.
    explicit SerialQueue(std::string label, Log log = nullptr);
    ~SerialQueue() override;  // runs what is queued, then joins

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // The label without the "de.vexa." of Nolta's labels, cut to the 15 bytes a Linux thread name holds.
    static std::string threadName(const std::string& label);

    void async(std::function<void()> task) override;

    // Blocks until every task submitted before this call has run.
    void waitUntilIdle();
    // The same for `limit` at most; false when the queue was still busy then.
    bool waitUntilIdle(std::chrono::steady_clock::duration limit);

private:
    void run();
    void runGuarded(const std::function<void()>& task);

    std::string label_;
    Log log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace nolta
