/*
 * Reads the now-playing player with two D-Bus calls in a row, first its Player properties, then
 * its process id, and hands both to the caller as one snapshot. A heap-allocated Fetch travels
 * through the two replies as their user data and is freed by whichever callback ends the read. The
 * player list decides whom to ask and triggers change notices. The playback anchor and the artwork
 * loader are kept across reads. Replies check a weak token before they touch the source, which may
 * have been destroyed since the call.
 */
#include "MprisNowPlayingSource.h"

#include "MprisPlayerState.h"

#include <gio/gio.h>

namespace nolta {

namespace {

// Applies to each of the two calls on its own, so one read can wait about ten seconds on the bus.
constexpr int callTimeoutMs = 5000;

}  // namespace

struct MprisNowPlayingSource::Fetch {
    // Expires with the source, whose lifetime_ member is the lasting strong reference to the
    // token.
    std::weak_ptr<MprisNowPlayingSource*> owner;
    std::string busName;
    std::function<void(const NowPlayingSnapshot&)> done;
    NowPlayingSnapshot snapshot;
};

std::unique_ptr<MprisNowPlayingSource> MprisNowPlayingSource::connect(std::function<void()> onChange,
                                                                      std::function<void()> onDisconnected)
{
    std::unique_ptr<MprisNowPlayingSource> source(
        new MprisNowPlayingSource(std::move(onChange), std::move(onDisconnected)));
    // The raw pointer is enough here because the source owns players_, and with it this listener.
    source->players_ = MprisPlayers::connectToSessionBus(
        [self = source.get()](MprisPlayers::Event event, const std::string&) {
            if (event == MprisPlayers::Event::Disconnected) {
                self->onDisconnected_();
                return;
            }
            // The seek is noted before onChange_ runs, so a read started from there already finds
            // it in the anchor.
            if (event == MprisPlayers::Event::Seeked) {
                self->anchor_.noteSeek();
            }
            self->onChange_();
        });
    if (!source->players_) {
        return nullptr;
    }
    return source;
}

MprisNowPlayingSource::MprisNowPlayingSource(std::function<void()> onChange,
                                             std::function<void()> onDisconnected)
    : onChange_(std::move(onChange)),
      onDisconnected_(std::move(onDisconnected)),
      lifetime_(std::make_shared<MprisNowPlayingSource*>(this))
{
}

void MprisNowPlayingSource::fetch(std::function<void(const NowPlayingSnapshot&)> done)
{
    if (!players_->settled()) {
        return;
    }
    const auto busName = players_->current();
    // With no player, `done` runs inside this call rather than later from the main loop.
    if (!busName) {
        done(NowPlayingSnapshot{});
        return;
    }
    // Ownership passes through the call as a raw pointer; onProperties puts it back into a
    // unique_ptr, so each early return there frees it.
    auto* fetch = new Fetch{lifetime_, *busName, std::move(done), {}};
    g_dbus_connection_call(players_->connection(), busName->c_str(), "/org/mpris/MediaPlayer2",
                           "org.freedesktop.DBus.Properties", "GetAll",
                           g_variant_new("(s)", "org.mpris.MediaPlayer2.Player"), G_VARIANT_TYPE("(a{sv})"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr, onProperties, fetch);
}

void MprisNowPlayingSource::onProperties(GObject* connection, GAsyncResult* result, void* data)
{
    std::unique_ptr<Fetch> fetch(static_cast<Fetch*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    const auto owner = fetch->owner.lock();
    // Another player became the now-playing one meanwhile: the read that change started will report it.
    const bool stale = !owner || (*owner)->players_->current() != fetch->busName;
    if (!reply) {
        // A player that is slow to answer keeps the last line; one that is gone or broken reads as nothing.
        const bool timedOut = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
        g_clear_error(&error);
        if (!stale && !timedOut) {
            fetch->done(NowPlayingSnapshot{});
        }
        return;
    }
    if (stale) {
        g_variant_unref(reply);
        return;
    }
    MprisNowPlayingSource& self = **owner;

    GVariant* properties = g_variant_get_child_value(reply, 0);
    const MprisPlayerState state = MprisPlayerState::fromProperties(properties);
    g_variant_unref(properties);
    g_variant_unref(reply);

    // Both clocks are brought to seconds: 1500000 microseconds become 1.5. The bus name is part of
    // the anchor's key, so the same track in two players counts as two.
    const double now = static_cast<double>(g_get_real_time()) / 1e6;
    const auto anchor = self.anchor_.update({fetch->busName + '\n' + state.track, state.status, state.rate,
                                             state.position, now});
    NowPlayingInfo info;
    info.title = state.title;
    info.artist = state.artist;
    info.album = state.album;
    info.duration = state.duration;
    info.elapsed = anchor.elapsed;
    info.timestamp = anchor.timestamp;
    info.rate = state.rate;
    // A cover the player publishes, else the one in or beside a local track's file.
    if (state.title && !state.title->empty()) {
        info.artwork = self.artwork_.load(state.artUrl, state.url);
    }
    // The process id starts as 0 and stays so if the second call fails.
    fetch->snapshot = {std::move(info), state.playing(), 0};

    // Copied out first because fetch.release() sits in the same argument list. Arguments are
    // evaluated in no fixed order, so reading fetch->busName there could go through an already
    // emptied pointer.
    const std::string busName = fetch->busName;
    g_dbus_connection_call(self.players_->connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                           g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                           callTimeoutMs, nullptr, onPid, fetch.release());
}

// The id is an extra: an error is ignored and the snapshot still goes out, provided the source
// still exists.
void MprisNowPlayingSource::onPid(GObject* connection, GAsyncResult* result, void* data)
{
    std::unique_ptr<Fetch> fetch(static_cast<Fetch*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
    if (reply) {
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        fetch->snapshot.pid = static_cast<std::int32_t>(pid);
        g_variant_unref(reply);
    }
    if (fetch->owner.lock()) {
        fetch->done(fetch->snapshot);
    }
}

}  // namespace nolta
