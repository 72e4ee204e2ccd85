/*
 * Keeps one connection to the audio server and reports the default sink's volume and mute from it.
 * start() has connect() run on the client's thread; once the context is ready, askServer() learns
 * the sink's name and askSink() reads its volume, and server events enter this chain again at
 * either step. A lost connection goes through reconnectLater() back to connect(). stop() shares
 * the members with that thread and takes the loop's lock before touching them.
 */
#include "platform/linux/pulse/PulseVolumeMonitor.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <utility>

namespace nolta {

// The library takes plain functions, so each gets the monitor back from its last argument. They
// run on the loop's thread with its lock held and use the members without locking.
struct PulseVolumeMonitor::Callbacks {
    static void connectNow(pa_mainloop_api*, void* self) { static_cast<PulseVolumeMonitor*>(self)->connect(); }

    static void retry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data)
    {
        auto* self = static_cast<PulseVolumeMonitor*>(data);
        // A time event that has fired still has to be freed. Clearing retry_ keeps stop() from
        // freeing it again, and comes before connect(), which may set a new one.
        api->time_free(event);
        self->retry_ = nullptr;
        self->connect();
    }

    static void contextState(pa_context* context, void* data)
    {
        auto* self = static_cast<PulseVolumeMonitor*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self->ready_ = true;
            self->everReady_ = true;
            self->retryMs_ = initialRetryMs;
            self->querying_ = false;  // a query of the last connection went with it
            self->queryAgain_ = false;
            // Subscribed before the first query, so a change made while that query is under way
            // still arrives as an event.
            pa_context_set_subscribe_callback(context, serverEvent, self);
            if (pa_operation* op = pa_context_subscribe(
                    context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                    nullptr, nullptr)) {
                pa_operation_unref(op);
            }
            self->askServer();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (self->everReady_) {
                self->reconnectLater();  // a server that was there comes back after a restart
            } else {
                self->unavailable(std::string("kein Audio-Server: ") + pa_strerror(pa_context_errno(context)));
            }
            break;
        default:
            break;
        }
    }

    static void serverEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* data)
    {
        auto* self = static_cast<PulseVolumeMonitor*>(data);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            self->askServer();  // the default sink may be another one now
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && index == self->sinkIndex_
                   && (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE) {
            self->askSink();
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK
                   && (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_NEW && self->sinkIndex_ == UINT32_MAX) {
            self->askServer();  // the default sink named before it existed
        }
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* data)
    {
        auto* self = static_cast<PulseVolumeMonitor*>(data);
        if (!info || !info->default_sink_name) {
            return;
        }
        self->sink_ = info->default_sink_name;
        self->askSink();
    }

    // Called with the sink and then once more with endOfList set; a failed query brings only a
    // negative endOfList. The volume is a fraction of PA_VOLUME_NORM (65536): channels at 32768
    // and 49152 report 0.75, and a sink amplified beyond the norm reports more than 1.
    static void sinkInfo(pa_context*, const pa_sink_info* info, int endOfList, void* data)
    {
        auto* self = static_cast<PulseVolumeMonitor*>(data);
        if (endOfList) {
            // Cleared first, or askSink() would take the query for still running and only set
            // queryAgain_ again.
            self->querying_ = false;
            if (std::exchange(self->queryAgain_, false)) {
                self->askSink();
            }
            return;
        }
        if (!info || info->name != self->sink_) {
            return;  // the default sink changed while it was asked for: the next query reads the new one
        }
        self->sinkIndex_ = info->index;
        // The loudest channel, as the desktops' volume sliders show it.
        const OutputVolume volume{static_cast<double>(pa_cvolume_max(&info->volume)) / PA_VOLUME_NORM, info->mute != 0};
        // read_ is false until a connection's first reading, so that one goes to onStart even when
        // it equals the last report.
        const bool start = !self->read_;
        self->read_ = true;
        if (!start && self->last_ == volume) {
            return;  // a change of the sink's state, its ports or latency, not of what it sounds like
        }
        self->last_ = volume;
        auto& report = start ? self->handlers_.onStart : self->handlers_.onVolume;
        if (report) {
            report(volume);
        }
    }
};

PulseVolumeMonitor::~PulseVolumeMonitor() { stop(); }

// Failures found here are reported on the caller's thread before start() returns. A start while
// the loop exists is ignored, and its handlers with it.
void PulseVolumeMonitor::start(VolumeMonitorHandlers handlers)
{
    if (loop_) {
        return;
    }
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        if (handlers.onUnavailable) {
            handlers.onUnavailable("kein PulseAudio-Client");
        }
        return;
    }
    pa_threaded_mainloop_set_name(loop_, "nolta.volume");
    handlers_ = std::move(handlers);
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        if (handlers_.onUnavailable) {
            handlers_.onUnavailable("kein PulseAudio-Client");
        }
        handlers_ = {};
        return;
    }
    // The connection is made on the client's thread: finding the server may read files and X properties.
    pa_threaded_mainloop_lock(loop_);
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), Callbacks::connectNow, this);
    pa_threaded_mainloop_unlock(loop_);
}

// Must not be called from a handler: handlers run on the loop's thread, which cannot wait for its
// own end. Taking the lock waits for a running handler, and once handlers_ is emptied no further
// one is called.
void PulseVolumeMonitor::stop()
{
    if (!loop_) {
        return;
    }
    VolumeMonitorHandlers released;
    pa_threaded_mainloop_lock(loop_);
    released = std::exchange(handlers_, {});
    if (retry_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
        retry_ = nullptr;
    }
    dropContext();
    // Released before the stop, which waits for the thread, and the thread needs the lock to
    // finish.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseVolumeMonitor::reconnectLater()
{
    dropContext();
    ready_ = false;
    read_ = false;  // the server that comes back may hold another volume: where to start from again
    sinkIndex_ = UINT32_MAX;
    timeval due{};
    pa_timeval_add(pa_gettimeofday(&due), static_cast<pa_usec_t>(retryMs_) * 1000);
    retry_ = pa_threaded_mainloop_get_api(loop_)->time_new(pa_threaded_mainloop_get_api(loop_), &due,
                                                           Callbacks::retry, this);
    // The waits run 1, 2, 4, 8, 16 and then 30 s; contextState() goes back to 1 s once a
    // connection is ready.
    retryMs_ = std::min(retryMs_ * 2, maximumRetryMs);
}

void PulseVolumeMonitor::dropContext()
{
    if (context_) {
        // The callbacks go first: the disconnect changes the context's state, and contextState()
        // would take that for a lost server.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void PulseVolumeMonitor::connect()
{
    if (everReady_) {
        // A reconnect: a server not back yet is tried again later, not given up.
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Nolta");
        if (context_) {
            pa_context_set_state_callback(context_, Callbacks::contextState, this);
            if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                return;
            }
        }
        reconnectLater();
        return;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Nolta");
    if (!context_) {
        unavailable("kein PulseAudio-Kontext");
        return;
    }
    pa_context_set_state_callback(context_, Callbacks::contextState, this);
    // Never spawn a server: without one the volume is not shown.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        unavailable(std::string("kein Audio-Server: ") + pa_strerror(pa_context_errno(context_)));
    }
}

void PulseVolumeMonitor::askServer()
{
    if (pa_operation* op = pa_context_get_server_info(context_, Callbacks::serverInfo, this)) {
        pa_operation_unref(op);
    }
}

void PulseVolumeMonitor::askSink()
{
    if (querying_) {
        queryAgain_ = true;
        return;
    }
    if (pa_operation* op = pa_context_get_sink_info_by_name(context_, sink_.c_str(), Callbacks::sinkInfo, this)) {
        // Set only when the request was made: without an operation no callback would come to clear
        // it, and later changes would wait for good.
        querying_ = true;
        pa_operation_unref(op);
    }
}

void PulseVolumeMonitor::unavailable(const std::string& reason)
{
    // One failed connect can arrive here twice, from contextState() and from connect() itself;
    // only the first reason is reported.
    if (gone_) {
        return;
    }
    gone_ = true;
    if (handlers_.onUnavailable) {
        handlers_.onUnavailable(reason);
    }
}

}  // namespace nolta
