/*
 * Stores media commands and seeks with the process id they were aimed at, so a test can compare
 * them with what it expects. One mutex guards both lists, and the getters return copies that stay
 * valid while other threads keep sending. Commands and seeks are kept apart, so their order
 * relative to each other is not recorded.
 */
#pragma once

#include "platform/MediaCommands.h"

#include <mutex>
#include <vector>

namespace nolta::testing {

// Records every command it is sent, from any thread.
class FakeMediaCommands final : public MediaCommands {
public:
    struct Sent {
        MediaCommand command;
        std::int32_t pid;
        // Lets whole lists be compared in one expectation.
        friend bool operator==(const Sent&, const Sent&) = default;
    };
    struct Seek {
        double seconds;
        std::int32_t pid;
        friend bool operator==(const Seek&, const Seek&) = default;
    };

    void send(MediaCommand command, std::int32_t pid) override
    {
        std::lock_guard lock(mutex_);
        sent_.push_back({command, pid});
    }
    void setElapsedTime(double seconds, std::int32_t pid) override
    {
        std::lock_guard lock(mutex_);
        seeks_.push_back({seconds, pid});
    }

    std::vector<Sent> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<Seek> seeks() const
    {
        std::lock_guard lock(mutex_);
        return seeks_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        sent_.clear();
        seeks_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    std::vector<Seek> seeks_;
};

}  // namespace nolta::testing
