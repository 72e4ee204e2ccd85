#pragma once

#include "platform/VolumeMonitor.h"

#include <cstdint>
#include <optional>
#include <string>

struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace nolta {

// The default sink's volume and mute through a PulseAudio connection of its own (PulseAudio itself or
// PipeWire's pulse server), kept for the whole run: the tap's connection lives only while music plays. The
// server's subscription says when a sink or the default sink changed; the client's thread sleeps in the
// server socket's poll between them. Reports come on that thread: the first reading of each connection as
// the start, then only a volume or mute that differs from the last report. Without a server at start the monitor is unavailable; a server that goes away later
// is looked for again after 1 s, doubling up to 30 s.
class PulseVolumeMonitor final : public VolumeMonitor {
public:
    PulseVolumeMonitor() = default;
    ~PulseVolumeMonitor() override;
    PulseVolumeMonitor(const PulseVolumeMonitor&) = delete;
    PulseVolumeMonitor& operator=(const PulseVolumeMonitor&) = delete;

    void start(VolumeMonitorHandlers handlers) override;
    void stop() override;

private:
    struct Callbacks;
    friend struct Callbacks;

    static constexpr unsigned initialRetryMs = 1000;
    static constexpr unsigned maximumRetryMs = 30000;

    void connect();  // on the client's thread
    void reconnectLater();
    void dropContext();
    void askServer();
    // One query of the sink at a time: changes seen while it is out ask once more after it, so a dragged
    // slider's many changes cost about one round trip each, never a queue of them.
    void askSink();
    void unavailable(const std::string& reason);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    VolumeMonitorHandlers handlers_;  // under the loop's lock
    std::string sink_;                // the default sink's name
    std::uint32_t sinkIndex_ = UINT32_MAX;
    std::optional<OutputVolume> last_;
    pa_time_event* retry_ = nullptr;
    unsigned retryMs_ = initialRetryMs;
    bool ready_ = false;
    bool read_ = false;  // the volume was read on this connection
    bool querying_ = false;
    bool queryAgain_ = false;
    bool everReady_ = false;
    bool gone_ = false;
};

}  // namespace nolta
