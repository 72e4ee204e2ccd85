// PlaybackRelay: loaded by playback-relay.pl inside the relay process; writes the desktop's now-playing
// information to standard output as JSON lines.

#include "NowPlayingEmitter.h"

#include <glib.h>

#include <unistd.h>

namespace {

// The relay reports nothing but lines: library warnings must not reach standard error.
GLogWriterOutput discardStructured(GLogLevelFlags, const GLogField*, gsize, gpointer)
{
    return G_LOG_WRITER_HANDLED;
}

void discard(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) void adapter_stream(void)
{
    static const bool silenced = [] {
        g_log_set_writer_func(discardStructured, nullptr, nullptr);  // allowed once per process
        g_log_set_default_handler(discard, nullptr);
        return true;
    }();
    (void)silenced;

    nolta::NowPlayingEmitter emitter(STDOUT_FILENO);
    emitter.run();
}
