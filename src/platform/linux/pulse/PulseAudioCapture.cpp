/*
 * Records what the default output plays, by capturing the monitor of the default sink as float
 * samples and passing them to the caller's handlers. Starts and stops are queued on a serial
 * thread, which does the blocking work under the lock of the PulseAudio loop; the loop's own
 * thread runs the callbacks under that same lock. A start runs through context, default sink,
 * change subscription and record stream, sleeping between steps until a callback signals. Format
 * and start result are reported from the queue's thread, buffers and changes of the default output
 * from the loop's. The loop is created by the first start and kept until destruction, while
 * context and stream are made anew each time.
 */
#include "platform/linux/pulse/PulseAudioCapture.h"

#include "base/SerialQueue.h"

#include <pulse/pulseaudio.h>

#include <utility>

namespace nolta {

namespace {

// Holds the client library's lock on the calling thread; its callbacks run under the same lock.
class LoopLock {
public:
    // On the loop's own thread the lock is already held and must not be taken again, so there
    // loop_ stays null and the destructor does nothing.
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop)
    {
        if (loop_) {
            pa_threaded_mainloop_lock(loop_);
        }
    }
    ~LoopLock()
    {
        if (loop_) {
            pa_threaded_mainloop_unlock(loop_);
        }
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// Carries the library's positive PA_ERR_ code as it is.
AudioCaptureError failure(int status) { return AudioCaptureError{static_cast<std::int32_t>(status)}; }

}  // namespace

// What the start asks of the server, filled in by the reply callbacks.
struct PulseAudioCapture::SinkQuery {
    pa_threaded_mainloop* loop = nullptr;
    std::string name;
    bool found = false;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

// Static functions with the signatures the C library wants, nested so that they can reach private
// members. `self` is the capture; for the two info replies, `query` is the SinkQuery of the start
// in progress.
struct PulseAudioCapture::Callbacks {
    // Only wakes the thread sleeping in waitUntil(), which then checks its condition itself. The 0
    // means the loop does not wait for the wake-up to be acknowledged.
    static void signal(void* self) { pa_threaded_mainloop_signal(static_cast<PulseAudioCapture*>(self)->loop_, 0); }
    static void contextState(pa_context*, void* self) { signal(self); }
    static void streamState(pa_stream*, void* self) { signal(self); }

    // Sets the flag before signalling, so the woken waiter sees it and gives up.
    static void deadline(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        static_cast<PulseAudioCapture*>(self)->timedOut_ = true;
        signal(self);
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* query)
    {
        auto& q = *static_cast<SinkQuery*>(query);
        if (info && info->default_sink_name) {
            q.name = info->default_sink_name;
        }
        pa_threaded_mainloop_signal(q.loop, 0);
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int endOfList, void* query)
    {
        auto& q = *static_cast<SinkQuery*>(query);
        // A successful lookup calls this twice, first with the sink and then with endOfList set
        // and no info. A failed one comes with a negative endOfList, so `found` stays false.
        if (info && !endOfList) {
            q.found = true;
            q.spec = info->sample_spec;
            q.map = info->channel_map;
        }
        pa_threaded_mainloop_signal(q.loop, 0);
    }

    static void read(pa_stream* stream, std::size_t, void* context)
    {
        auto* self = static_cast<PulseAudioCapture*>(context);
        // A handler that stops the capture must not pull the stream out from under this loop.
        pa_stream_ref(stream);
        // Takes every fragment that is ready, since one callback may stand for several. stream_ is
        // compared on each pass because a handler may have led to its being released.
        while (self->stream_ == stream && pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            // Zero bytes mean that the buffer is empty, and then nothing may be dropped.
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
                break;
            }
            if (data && self->handlers_.onBuffers) {  // no data: a hole in the recording, dropped
                // Points into the library's own memory, which is valid only until the drop below;
                // a handler that needs the samples later must copy them.
                const AudioBuffer buffer{static_cast<const float*>(data), bytes};
                self->handlers_.onBuffers(AudioBufferList(&buffer, 1));
            }
            // A peeked fragment, a hole included, has to be dropped, or the next peek returns the
            // same one again.
            if (self->stream_ == stream) {
                pa_stream_drop(stream);
            }
        }
        pa_stream_unref(stream);
    }

    static void serverEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t, void* self)
    {
        // The type packs two values, what changed and how, so each is masked out before it is
        // compared.
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER &&
            (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE) {
            // The event does not say what changed, so the server is asked and serverChanged()
            // compares the answer. Giving up the reference does not cancel the request.
            if (pa_operation* op = pa_context_get_server_info(context, serverChanged, self)) {
                pa_operation_unref(op);
            }
        }
    }

    // A server change is reported only when it moved the default sink, and once per start.
    static void serverChanged(pa_context*, const pa_server_info* info, void* context)
    {
        auto* self = static_cast<PulseAudioCapture*>(context);
        if (!info || !info->default_sink_name || self->changeReported_ || self->sink_ == info->default_sink_name) {
            return;
        }
        self->changeReported_ = true;
        if (self->handlers_.onDefaultOutputChanged) {
            self->handlers_.onDefaultOutputChanged();
        }
    }
};

PulseAudioCapture::PulseAudioCapture() : control_(std::make_unique<SerialQueue>("de.vexa.nolta.capture")) {}

// The queue goes first, so no start or stop can run beside the teardown. stopNow() has given the
// lock back by the time the loop is stopped, which joins the loop's thread and would deadlock with
// the lock held.
PulseAudioCapture::~PulseAudioCapture()
{
    control_.reset();  // handles what was asked for, then ends
    stopNow();
    if (loop_) {
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
}

void PulseAudioCapture::start(AudioCaptureHandlers handlers)
{
    control_->async([this, handlers = std::move(handlers)]() mutable { startNow(std::move(handlers)); });
}

void PulseAudioCapture::stop()
{
    control_->async([this] { stopNow(); });
}

void PulseAudioCapture::waitUntilIdle() { control_->waitUntilIdle(); }

// Runs on the queue's thread. It replaces a capture still in place, and reports exactly one
// outcome on every path: no error, or the one that ended the start.
void PulseAudioCapture::startNow(AudioCaptureHandlers handlers)
{
    // Copied out, because the handlers are moved into handlers_ and, on failure, out of it again
    // before the outcome is reported.
    const auto onStarted = handlers.onStarted;
    auto report = [&](std::optional<AudioCaptureError> outcome) {
        if (onStarted) {
            onStarted(outcome);
        }
    };
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) {
            report(failure(PA_ERR_INTERNAL));
            return;
        }
        pa_threaded_mainloop_set_name(loop_, "nolta.spectrum");  // a thread name holds 15 bytes
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            // Back to null, so the next start tries to create the loop again and the destructor
            // does not free it twice.
            loop_ = nullptr;
            report(failure(PA_ERR_INTERNAL));
            return;
        }
    }
    // Declared before the lock and so destroyed after it: handlers of a failed start, and whatever
    // they hold, are let go without the lock.
    AudioCaptureHandlers released;
    LoopLock lock(loop_);
    disconnect();  // what a server that went away left behind
    handlers_ = std::move(handlers);
    auto error = connect();
    if (error) {
        disconnect();
        released = std::exchange(handlers_, {});
    }
    // Under the loop's lock, so no buffer is delivered at the same time.
    report(error);
}

void PulseAudioCapture::stopNow()
{
    if (!loop_) {
        return;
    }
    AudioCaptureHandlers released;  // destroyed after the lock is given back
    {
        LoopLock lock(loop_);
        disconnect();
        released = std::exchange(handlers_, {});
    }
}

// Sleeps until `done` holds, or returns false once the deadline has passed. The caller must hold
// the lock; the wait gives it up while sleeping, which is what lets the callbacks run. The
// condition is checked again after each wake-up, as one signal serves all callbacks, and before
// the timeout, so an answer that arrives together with the deadline still counts.
template <class Done>
bool PulseAudioCapture::waitUntil(Done done)
{
    while (!done()) {
        if (timedOut_) {
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    return true;
}

// Waits for a request's reply and uses up the reference to it. True means only that the reply
// came, not that it held what was asked for, so callers check the query too. Null, meaning the
// request could not be sent, gives false.
bool PulseAudioCapture::finish(pa_operation* operation)
{
    if (!operation) {
        return false;
    }
    const bool answered = waitUntil([&] {
        // A lost context also ends the wait, without waiting for the deadline.
        return pa_operation_get_state(operation) != PA_OPERATION_RUNNING ||
               !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    });
    const bool done = answered && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

// Each step needs the one before it. An early return leaves the context, stream and deadline in
// place for startNow(), which calls disconnect() on any error.
std::optional<AudioCaptureError> PulseAudioCapture::connect()
{
    if (auto error = connectContext()) {
        return error;
    }
    SinkQuery sink;
    if (auto error = findDefaultSink(sink)) {
        return error;
    }
    // Set before the subscription, as serverChanged() compares against it.
    sink_ = sink.name;
    // Called before the stream exists, so the format comes ahead of the first buffer.
    if (handlers_.onFormat) {
        handlers_.onFormat({static_cast<double>(sink.spec.rate), static_cast<int>(sink.spec.channels), true});
    }
    followServerChanges();
    if (auto error = recordMonitor(sink)) {
        return error;
    }
    // The start is over, so the deadline must not fire into a running capture. The null keeps
    // disconnect() from freeing it a second time.
    pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
    deadline_ = nullptr;
    return std::nullopt;
}

// After a timeout the context may hold no error of its own, so the flag is looked at first.
AudioCaptureError PulseAudioCapture::errorOrTimeout() const
{
    return failure(timedOut_ ? PA_ERR_TIMEOUT : pa_context_errno(context_));
}

std::optional<AudioCaptureError> PulseAudioCapture::connectContext()
{
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Nolta");
    if (!context_) {
        return failure(PA_ERR_INTERNAL);
    }
    pa_context_set_state_callback(context_, Callbacks::contextState, this);
    // One deadline for the whole start, so an unresponsive server cannot hold the caller for long.
    timedOut_ = false;
    // The library counts in microseconds and startTimeout is in seconds: 2 s would be 2000000.
    deadline_ = pa_context_rttime_new(context_, pa_rtclock_now() + static_cast<pa_usec_t>(startTimeout * 1e6),
                                      Callbacks::deadline, this);
    // Never spawn a server: without one the start fails at once.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return failure(pa_context_errno(context_));
    }
    const bool settled = waitUntil([&] {
        const auto state = pa_context_get_state(context_);
        // Ready or failed both end the wait; the states between them, such as authorizing, count
        // as good and keep it going.
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!settled) {
        return failure(PA_ERR_TIMEOUT);
    }
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        return errorOrTimeout();
    }
    return std::nullopt;
}

// The monitor of the default sink by its name: "@DEFAULT_MONITOR@" is a microphone on PipeWire.
std::optional<AudioCaptureError> PulseAudioCapture::findDefaultSink(SinkQuery& query)
{
    // The reply callbacks get only the query, so it must carry the loop they signal.
    query.loop = loop_;
    if (!finish(pa_context_get_server_info(context_, Callbacks::serverInfo, &query))) {
        return errorOrTimeout();
    }
    if (query.name.empty()) {
        return failure(PA_ERR_NOENTITY);
    }
    if (!finish(pa_context_get_sink_info_by_name(context_, query.name.c_str(), Callbacks::sinkInfo, &query))) {
        return errorOrTimeout();
    }
    if (!query.found) {
        return failure(PA_ERR_NOENTITY);
    }
    return std::nullopt;
}

// Does not wait for the server to confirm, so a refused subscription does not fail the start;
// changes then simply go unreported.
void PulseAudioCapture::followServerChanges()
{
    pa_context_set_subscribe_callback(context_, Callbacks::serverEvent, this);
    if (pa_operation* op = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr)) {
        pa_operation_unref(op);
    }
}

std::optional<AudioCaptureError> PulseAudioCapture::recordMonitor(const SinkQuery& sink)
{
    // Keeps the sink's rate and channel count and asks only for native-endian floats, so the
    // buffers match the format already reported.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sink.spec.rate, sink.spec.channels};
    // A null map lets the library choose its default layout for the channel count.
    const pa_channel_map* map = pa_channel_map_valid(&sink.map) ? &sink.map : nullptr;
    stream_ = pa_stream_new(context_, "Nolta Pegel", &spec, map);
    if (!stream_) {
        return failure(pa_context_errno(context_));
    }
    pa_stream_set_state_callback(stream_, Callbacks::streamState, this);
    pa_stream_set_read_callback(stream_, Callbacks::read, this);
    pa_buffer_attr attributes;
    // The largest value leaves a field to the server. Only fragsize is set, as it decides how much
    // sound arrives at a time.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // Bytes for one fragment: at 48000 Hz in stereo a frame takes 8 bytes, so 10 ms would be 480
    // frames or 3840 bytes.
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(fragmentMicros, &spec));
    // Not moved elsewhere when the sink goes away (the stream ends instead), and no reason to keep it awake.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                                      PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    const std::string monitor = sink_ + ".monitor";
    if (pa_stream_connect_record(stream_, monitor.c_str(), &attributes, flags) < 0) {
        return failure(pa_context_errno(context_));
    }
    const bool ready = waitUntil([&] {
        const auto state = pa_stream_get_state(stream_);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!ready || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        return errorOrTimeout();
    }
    return std::nullopt;
}

// Undoes a start from whatever point it reached, and does nothing when called again, since each
// handle is set to null once released. The caller must hold the lock. The stream goes before the
// context it belongs to.
void PulseAudioCapture::disconnect()
{
    if (deadline_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
        deadline_ = nullptr;
    }
    if (stream_) {
        // Callbacks are taken off first, so that the disconnect below does not call back into this
        // object.
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
            pa_stream_disconnect(stream_);
        }
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            pa_context_disconnect(context_);
        }
        pa_context_unref(context_);
        context_ = nullptr;
    }
    sink_.clear();
    // Lets the next start report a change of the default output again.
    changeReported_ = false;
}

}  // namespace nolta
