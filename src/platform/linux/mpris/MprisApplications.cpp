/*
 * Answers which application belongs to a player's process id, brings that application to the front
 * and finds its cover address. Work moves between three places: the main thread holds the records
 * in State, the client's thread talks to the bus, and a serial queue reads desktop files and
 * windows. A lookup goes from main to the client's thread, on to the queue and back to main, where
 * the record is replaced. activate() relies on a record that such a lookup has filled. Answers
 * under way hold State, client and queue weakly, so they come to nothing once the object is gone.
 */
#include "platform/linux/mpris/MprisApplications.h"

#include "MprisPlayerState.h"
#include "MprisPlayers.h"
#include "NoltaLog.h"
#include "base/MainQueue.h"
#include "base/Observation.h"
#include "base/SerialQueue.h"
#include "platform/linux/ActivationTokens.h"
#include "platform/linux/mpris/MprisClientThread.h"
#include "platform/linux/mpris/PlayerWindows.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <map>
#include <mutex>

namespace nolta {

namespace {

// Longer than the 3 s artworkAddress() waits, so a single silent player can outlast that deadline.
constexpr int callTimeoutMs = 5000;
constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
constexpr std::string_view busNamePrefix = "org.mpris.MediaPlayer2.";

using SteadyClock = std::chrono::steady_clock;

// What the root interface of a player says about its application.
struct Root {
    // Empty when the player answers without a DesktopEntry; a player that does not answer gives no
    // Root at all.
    std::string desktopEntry;
    bool canRaise = false;
};

// Reads the player's root properties; `done` runs on the calling thread's context, with none when the
// player does not answer.
void readRoot(GDBusConnection* connection, const std::string& busName, std::function<void(std::optional<Root>)> done)
{
    // The no-auto-start flag keeps a mere question from launching a program. The callback object
    // goes to the heap because the answer comes after this function has returned.
    g_dbus_connection_call(
        connection, busName.c_str(), objectPath, "org.freedesktop.DBus.Properties", "GetAll",
        g_variant_new("(s)", rootInterface), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        callTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes the heap copy back, so it is freed on the failing path as well as on the good
            // one.
            std::unique_ptr<std::function<void(std::optional<Root>)>> done(
                static_cast<std::function<void(std::optional<Root>)>*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            g_clear_error(&error);
            if (!reply) {
                (*done)(std::nullopt);
                return;
            }
            Root root;
            GVariant* properties = g_variant_get_child_value(reply, 0);
            // The lookup gives null for a missing key and for a value of another type, so Root
            // then keeps its default.
            if (GVariant* entry = g_variant_lookup_value(properties, "DesktopEntry", G_VARIANT_TYPE_STRING)) {
                root.desktopEntry = g_variant_get_string(entry, nullptr);
                g_variant_unref(entry);
            }
            if (GVariant* raise = g_variant_lookup_value(properties, "CanRaise", G_VARIANT_TYPE_BOOLEAN)) {
                root.canRaise = g_variant_get_boolean(raise);
                g_variant_unref(raise);
            }
            g_variant_unref(properties);
            g_variant_unref(reply);
            (*done)(root);
        },
        new std::function<void(std::optional<Root>)>(std::move(done)));
}

// Reads the mpris:artUrl of the player's current track; `done` runs on the calling thread's context, with
// none when the player does not answer.
void readArtUrl(GDBusConnection* connection, const std::string& busName,
                std::function<void(std::optional<std::string>)> done)
{
    g_dbus_connection_call(
        connection, busName.c_str(), objectPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", "Metadata"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(std::optional<std::string>)>> done(
                static_cast<std::function<void(std::optional<std::string>)>*>(data));
            // No error is asked for: a timeout, a vanished player and a refused call all count as
            // no answer.
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            if (!reply) {
                (*done)(std::nullopt);
                return;
            }
            // Get wraps its value in a variant, so the dictionary has to be unpacked twice: out of
            // the reply tuple, then out of the box.
            GVariant* boxed = g_variant_get_child_value(reply, 0);
            GVariant* metadata = g_variant_get_variant(boxed);
            std::optional<std::string> address;
            // Metadata of another type leaves the address at none, as if the player had not
            // answered.
            if (g_variant_is_of_type(metadata, G_VARIANT_TYPE_VARDICT)) {
                address = MprisPlayerState::fromMetadata(metadata).artUrl;
            }
            g_variant_unref(metadata);
            g_variant_unref(boxed);
            g_variant_unref(reply);
            (*done)(std::move(address));
        },
        new std::function<void(std::optional<std::string>)>(std::move(done)));
}

// MPRIS Raise to the player of `pid`, answer ignored.
void raiseOverMpris(MprisPlayers& players, std::int32_t pid)
{
    // The bus name is looked up anew here, since the player may have quit since the click; then
    // nothing is sent.
    if (const auto busName = players.playerWithPid(pid)) {
        g_dbus_connection_call(players.connection(), busName->c_str(), objectPath, rootInterface, "Raise", nullptr,
                               nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr,
                               [](GObject* source, GAsyncResult* result, gpointer) {
                                   // The call has to be finished to free its reply; a failed one
                                   // returns null and leaves nothing to free.
                                   if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source),
                                                                                       result, nullptr)) {
                                       g_variant_unref(reply);
                                   }
                               },
                               nullptr);
    }
}

// The first of `names` that the process `pid` owns on the bus, tried in turn; `done` runs on the calling
// thread's context.
void findOwnName(GDBusConnection* connection, std::vector<std::string> names, std::int32_t pid,
                 std::function<void(std::optional<std::string>)> done)
{
    // End of the recursion: each answer that does not fit drops the front name and asks again with
    // the rest, so an empty list means that no name fits.
    if (names.empty()) {
        done(std::nullopt);
        return;
    }
    struct Asking {
        std::vector<std::string> names;
        std::int32_t pid;
        std::function<void(std::optional<std::string>)> done;
    };
    // Carries the remaining names from one asynchronous call to the next; the callback owns and
    // frees it.
    auto* asking = new Asking{std::move(names), pid, std::move(done)};
    g_dbus_connection_call(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", asking->names.front().c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Asking> asking(static_cast<Asking*>(data));
            // Stays 0 when the bus answers with an error, as it does for a name without an owner,
            // and so falls through to the next name.
            guint32 owner = 0;
            if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
                g_variant_get(reply, "(u)", &owner);
                g_variant_unref(reply);
            }
            // The comparison with the player's pid keeps the token from going to another process
            // that happens to own the name.
            if (owner != 0 && static_cast<std::int32_t>(owner) == asking->pid) {
                asking->done(asking->names.front());
                return;
            }
            // With two names where the first has no owner, the list shrinks to the second and one
            // more call goes out; if that fails too, the next round sees an empty list and reports
            // none.
            asking->names.erase(asking->names.begin());
            findOwnName(G_DBUS_CONNECTION(source), std::move(asking->names), asking->pid, std::move(asking->done));
        },
        asking);
}

// org.freedesktop.Application.Activate with the token as its platform data: GApplication (GTK 3 and 4)
// and KDE's applications take "activation-token" and present their window with it. `failed` runs on the
// calling thread's context when the application does not answer it.
void activateApplication(GDBusConnection* connection, const std::string& busName, const std::string& token,
                         std::function<void()> failed)
{
    GVariantBuilder data;
    g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
    // The same token goes in under both keys, so a receiver that reads just one of them still
    // finds it.
    g_variant_builder_add(&data, "{sv}", "activation-token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&data, "{sv}", "desktop-startup-id", g_variant_new_string(token.c_str()));
    // g_variant_new() consumes the builder, so it needs no clearing afterwards. Without
    // auto-start, an application that quit in the meantime is not launched again.
    g_dbus_connection_call(connection, busName.c_str(), MprisApplications::applicationObjectPath(busName).c_str(),
                           "org.freedesktop.Application", "Activate", g_variant_new("(a{sv})", &data), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr,
                           [](GObject* source, GAsyncResult* result, gpointer data) {
                               std::unique_ptr<std::function<void()>> failed(static_cast<std::function<void()>*>(data));
                               // Activate returns no values, so the reply itself is the sign of
                               // success; an error or the timeout gives null and leads to the
                               // fallback.
                               if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source),
                                                                                   result, nullptr)) {
                                   g_variant_unref(reply);
                               } else {
                                   (*failed)();
                               }
                           },
                           new std::function<void()>(std::move(failed)));
}

}  // namespace

// The main thread's knowledge, shared weakly with the answers on their way.
struct MprisApplications::State {
    // The record of one process id, touched on the main thread only. The application is none until
    // the first answer has arrived, and again when a later answer finds no player. The age counts
    // from when the question was asked, not from when it was answered, and pending keeps a second
    // question from starting meanwhile.
    struct Known {
        std::optional<RunningApplication> application;
        bool canRaise = false;
        std::vector<std::string> entries;  // the desktop entries that may name it, best first
        SteadyClock::time_point asked;
        bool pending = false;
    };
    std::map<std::int32_t, Known> known;
    // Goes up by one when an answer changes an application or its canRaise; application() reads it
    // on each call. A change in the entries alone does not count.
    Observable<std::uint64_t> revision{0};
};

MprisApplications::MprisApplications(std::shared_ptr<MprisClientThread> client, MainQueue& mainQueue,
                                     ActivationTokens* tokens)
    : client_(std::move(client)),
      mainQueue_(mainQueue),
      tokens_(tokens),
      state_(std::make_shared<State>()),
      desktop_(std::make_shared<SerialQueue>("de.vexa.nolta.player-windows"))
{
}

MprisApplications::~MprisApplications() = default;

std::string MprisApplications::bundleIDForDesktopEntry(const std::string& desktopEntry)
{
    if (desktopEntry == "spotify" || desktopEntry == "com.spotify.Client") {
        return "com.spotify.client";
    }
    return desktopEntry;
}

std::string MprisApplications::iconOfDesktopEntry(const std::string& desktopEntry)
{
    // An empty entry would ask for a file called ".desktop", and one with a slash is no plain
    // name; neither gets an icon.
    if (desktopEntry.empty() || desktopEntry.find('/') != std::string::npos) {
        return {};
    }
    GDesktopAppInfo* info = g_desktop_app_info_new((desktopEntry + ".desktop").c_str());
    if (!info) {
        return {};
    }
    std::string name;
    // The icon belongs to the application info, so it is not released here, and its name is copied
    // before the info is let go.
    if (GIcon* icon = g_app_info_get_icon(G_APP_INFO(info))) {
        if (G_IS_THEMED_ICON(icon)) {
            const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            // A themed icon lists its names from the most specific to fallbacks; only the first is
            // kept.
            if (names && names[0]) {
                name = names[0];
            }
        } else if (G_IS_FILE_ICON(icon)) {
            // The path is null for a file that has no local one, and the name then stays empty.
            if (gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
                name = path;
                g_free(path);
            }
        }
    }
    g_object_unref(info);
    return name;
}

std::string MprisApplications::playerOfBusName(const std::string& busName)
{
    // The bare prefix with nothing behind it names no player either.
    if (!busName.starts_with(busNamePrefix) || busName.size() == busNamePrefix.size()) {
        return {};
    }
    std::string player = busName.substr(busNamePrefix.size());
    // Players that run more than once add ".instance<pid>" (Chromium, VLC) or ".instance_<n>_<m>" (Firefox).
    if (const auto dot = player.rfind('.'); dot != std::string::npos && dot > 0
                                            && std::string_view(player).substr(dot + 1).starts_with("instance")) {
        // Skips the dot and the eight letters of "instance". For "chromium.instance1234" the dot
        // is at 8 and the rest is "1234", so the name is cut to "chromium";
        // "firefox.instance_1_84" leaves "_1_84" and gives "firefox". A suffix with any other
        // character, as in "foo.instanceX", keeps the whole name.
        const std::string_view suffix = std::string_view(player).substr(dot + 1 + 8);
        const auto counter = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '_'; };
        if (std::all_of(suffix.begin(), suffix.end(), counter)) {
            player.resize(dot);
        }
    }
    return player;
}

std::vector<std::string> MprisApplications::desktopEntryCandidates(const std::string& desktopEntry,
                                                                   const std::string& busName,
                                                                   const std::vector<std::string>& windowClass)
{
    // The order here is the ranking. With no DesktopEntry, the bus name of "chromium" and the
    // window classes "chromium-browser" and "Chromium-browser", the result is "chromium",
    // "chromium-browser", "Chromium-browser": the empty name and the repeated lower-case forms
    // drop out.
    std::vector<std::string> names{desktopEntry, playerOfBusName(busName)};
    names.insert(names.end(), windowClass.begin(), windowClass.end());
    std::vector<std::string> candidates;
    const auto add = [&candidates](const std::string& name) {
        if (!name.empty() && std::find(candidates.begin(), candidates.end(), name) == candidates.end()) {
            candidates.push_back(name);
        }
    };
    for (const std::string& name : names) {
        // The spelling as given goes ahead of its lower-case form, because desktop file names are
        // case-sensitive on usual Linux file systems.
        add(name);
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        add(lower);
    }
    return candidates;
}

RunningApplication MprisApplications::applicationOf(const std::vector<std::string>& candidates)
{
    for (const std::string& entry : candidates) {
        // A desktop file without an icon is passed over, so a lower-ranked candidate with one
        // wins.
        if (std::string icon = iconOfDesktopEntry(entry); !icon.empty()) {
            return {bundleIDForDesktopEntry(entry), std::move(icon)};
        }
    }
    // The empty icon name is also the sign by which lookUp() decides to try the window's class.
    // Without candidates the bundle id is empty too.
    return {candidates.empty() ? std::string() : bundleIDForDesktopEntry(candidates.front()), {}};
}

std::optional<RunningApplication> MprisApplications::application(std::int32_t pid) const
{
    (void)state_->revision.get();
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto it = state_->known.find(pid);
    // Asks when there is no record, or when an answered one is older than refreshAfter. A record
    // asked for at 0 s is returned as it is at 3 s; at 6 s the old answer is still returned, while
    // a new question starts behind it.
    if (it == state_->known.end() || (!it->second.pending && SteadyClock::now() - it->second.asked >
                                                                 std::chrono::duration<double>(refreshAfter))) {
        lookUp(pid);
    }
    // Searched again because lookUp() may just have inserted the record; a new one has no
    // application yet, so the first call for a pid returns none.
    const auto known = state_->known.find(pid);
    return known == state_->known.end() ? std::nullopt : known->second.application;
}

void MprisApplications::lookUp(std::int32_t pid) const
{
    State::Known& known = state_->known[pid];
    // Set before anything is posted, so that further calls to application() do not ask again until
    // the answer clears it.
    known.pending = true;
    known.asked = SteadyClock::now();
    MainQueue& mainQueue = mainQueue_;
    std::weak_ptr<State> weak = state_;
    // Every path of the lookup has to end here as long as the object lives, or the record would
    // stay pending and never be refreshed. The main queue is held by reference and must outlive
    // the lookups under way.
    const auto answer = [&mainQueue, weak, pid](std::optional<RunningApplication> application, bool canRaise,
                                                std::vector<std::string> entries) {
        mainQueue.post([weak, pid, application = std::move(application), canRaise, entries = std::move(entries)] {
            // Locked on the main thread, so State cannot be used after its owner is gone.
            const auto state = weak.lock();
            if (!state) {
                return;
            }
            State::Known& known = state->known[pid];
            known.pending = false;
            // Compared before the record is overwritten. A refresh that brings the same answer
            // leaves the revision alone and so announces no change.
            const bool changed = known.application != application || known.canRaise != canRaise;
            known.application = application;
            known.canRaise = canRaise;
            known.entries = entries;
            if (changed) {
                state->revision.set(state->revision.peek() + 1);
            }
        });
    };
    std::weak_ptr<SerialQueue> desktop = desktop_;
    client_->post([pid, answer, desktop](MprisPlayers& players) {
        const auto busName = players.playerWithPid(pid);
        if (!busName) {
            // Clears the record of a player that has quit, once the next refresh finds no bus name
            // for its pid.
            answer(std::nullopt, false, {});
            return;
        }
        // The bus name is copied into the callback, which runs after this task has ended.
        readRoot(players.connection(), *busName, [pid, answer, desktop, busName = *busName](std::optional<Root> root) {
            if (!root) {
                answer(std::nullopt, false, {});
                return;
            }
            // The object is the queue's owner, so a queue that is gone means nobody is left to
            // read the answer.
            if (const auto queue = desktop.lock()) {
                queue->async([pid, answer, busName, root = *root] {
                    // The first round does without the window's class and is enough when the
                    // DesktopEntry or the bus name leads to an icon.
                    auto entries = desktopEntryCandidates(root.desktopEntry, busName, {});
                    RunningApplication application = applicationOf(entries);
                    if (application.iconName.empty()) {
                        // Only then ask the X server: a player without a DesktopEntry (Chromium) or whose bus
                        // name names no desktop file.
                        const auto windowClass = PlayerWindows::windowClass(pid);
                        if (!windowClass.empty()) {
                            // The whole list is rebuilt, with the classes ranked last. If this
                            // round finds no icon either, the first candidate still gives the
                            // bundle id.
                            entries = desktopEntryCandidates(root.desktopEntry, busName, windowClass);
                            application = applicationOf(entries);
                        }
                    }
                    answer(std::move(application), root.canRaise, std::move(entries));
                });
            }
        });
    });
}

void MprisApplications::activate(std::int32_t pid)
{
    // Works from the record alone and starts no lookup: a pid that application() was never asked
    // about, or whose answer is still on its way, is left alone.
    const auto it = state_->known.find(pid);
    if (pid <= 0 || it == state_->known.end() || !it->second.application) {
        return;
    }
    // The fallback for when no token can be used. It only posts work, so handOverToken() can call
    // it from the main thread as well as from the client's. It holds its target weakly, since it
    // may run long after the click.
    std::function<void()> raise;
    if (it->second.canRaise) {
        std::weak_ptr<MprisClientThread> client = client_;
        raise = [client, pid] {
            if (const auto thread = client.lock()) {
                thread->post([pid](MprisPlayers& players) { raiseOverMpris(players, pid); });
            }
        };
    } else {
        // VLC and Chromium say CanRaise=false: their window is raised through the window manager instead.
        std::weak_ptr<SerialQueue> desktop = desktop_;
        raise = [desktop, pid] {
            if (const auto queue = desktop.lock()) {
                queue->async([pid] { PlayerWindows::raise(pid); });
            }
        };
    }
    // Under Wayland a Raise carries no token, and a compositor that checks tokens refuses the one a player
    // asks for itself: the player takes the token for the click where it can, and is raised as above where not.
    if (tokens_) {
        handOverToken(pid, it->second.entries, std::move(raise));
    } else {
        raise();
    }
}

std::string MprisApplications::applicationObjectPath(const std::string& busName)
{
    std::string path = "/" + busName;
    std::replace(path.begin(), path.end(), '.', '/');
    // Object paths allow letters, digits and underscores between the slashes, while bus names also
    // allow hyphens: "com.example.my-player" becomes "/com/example/my_player".
    std::replace(path.begin(), path.end(), '-', '_');
    return path;
}

void MprisApplications::handOverToken(std::int32_t pid, const std::vector<std::string>& entries,
                                      std::function<void()> raiseOtherwise)
{
    // The application's own bus name is its desktop entry's (org.freedesktop.Application); only a name
    // the player's process owns is asked, so no other program is started or brought up.
    std::vector<std::string> names;
    for (const std::string& entry : entries) {
        // A bus name needs at least one dot, so "vlc" drops out while "org.gnome.Lollypop" stays;
        // unique names, which start with a colon, name a connection and no application.
        if (g_dbus_is_name(entry.c_str()) && !g_dbus_is_unique_name(entry.c_str())) {
            names.push_back(entry);
        }
    }
    // Without a name to ask for, the bus is spared the questions and the window is raised at once.
    if (names.empty()) {
        raiseOtherwise();
        return;
    }
    MainQueue& mainQueue = mainQueue_;
    ActivationTokens* tokens = tokens_;
    std::weak_ptr<State> weak = state_;
    std::weak_ptr<MprisClientThread> client = client_;
    // Three hops follow: the client's thread finds the name the player owns, the main thread asks
    // for a token, and the client's thread sends it. Each hop can end in the fallback, which then
    // runs in place of the token, not in addition to it.
    client_->post([names, pid, raiseOtherwise, &mainQueue, tokens, weak, client](MprisPlayers& players) {
        findOwnName(players.connection(), names, pid, [=, &mainQueue](std::optional<std::string> name) {
            mainQueue.post([=] {
                // State serves here as the sign that the object still exists; if it is gone, the
                // click is dropped without a fallback.
                if (!weak.lock()) {
                    return;
                }
                if (!name) {
                    raiseOtherwise();
                    return;
                }
                // Requested only once a receiver is known, so no token is asked for that nobody
                // could take.
                tokens->request([=](std::string token) {
                    const auto thread = client.lock();
                    if (!weak.lock() || !thread) {
                        return;
                    }
                    // An empty token means none was granted; sending it would gain nothing over a
                    // plain raise.
                    if (token.empty()) {
                        raiseOtherwise();
                        return;
                    }
                    // Back to the client's thread, where the connection may be used. The fallback
                    // goes along for an application that owns the name but does not answer
                    // Activate.
                    thread->post([=](MprisPlayers& players) {
                        activateApplication(players.connection(), *name, token, raiseOtherwise);
                    });
                });
            });
        });
    });
}

std::optional<std::string> MprisApplications::artworkAddress(const std::string& bundleID)
{
    // One answer from the players' thread: the first player of that bundle id that publishes an address,
    // or none once every player has answered (or failed to).
    struct Search {
        std::mutex mutex;
        std::promise<std::optional<std::string>> promise;
        // A promise can be set only once and throws on a second try, so later answers are dropped
        // here.
        bool answered = false;
        // Needs no lock: it is set and counted down on the client's thread alone.
        std::size_t waiting = 0;
        void answer(std::optional<std::string> address)
        {
            std::lock_guard lock(mutex);
            if (!answered) {
                answered = true;
                promise.set_value(std::move(address));
            }
        }
    };
    // Shared with the callbacks, because answers may still come in after the caller has given up
    // waiting.
    auto search = std::make_shared<Search>();
    auto future = search->promise.get_future();
    // The caller sleeps until this task has done its work, so artworkAddress() must not be called
    // on the client's own thread: the wait would block the very answers it waits for.
    client_->post([search, bundleID](MprisPlayers& players) {
        const auto read = players.busNames();
        const auto beingRead = players.busNamesBeingRead();
        // With no player at all, no callback would ever count down to 0, so the answer is given
        // right away.
        if (read.empty() && beingRead.empty()) {
            search->answer(std::nullopt);
            return;
        }
        // The full number is set before the first question goes out, so the count reaches 0 just
        // once, after the last player.
        search->waiting = read.size() + beingRead.size();
        const auto answered = [search](std::optional<std::string> address) {
            // An empty address does not end the search, since another player with the same bundle
            // id may still publish one.
            if (address && !address->empty()) {
                search->answer(std::move(address));
            }
            // With three players of which two do not match, the count goes from 3 to 1; the third
            // brings an address, which is answered first, and the none that follows at 0 is
            // ignored.
            if (--search->waiting == 0) {
                search->answer(std::nullopt);
            }
        };
        for (const auto& busName : read) {
            // Taken now from what the client already knows, so these players need just one call,
            // for their root properties.
            const std::string address = players.artUrl(busName);
            readRoot(players.connection(), busName, [answered, bundleID, address](std::optional<Root> root) {
                const bool match = root && bundleIDForDesktopEntry(root->desktopEntry) == bundleID;
                answered(match ? std::optional(address) : std::nullopt);
            });
        }
        // A player still being read may be the one asked for (just started, or slow): asked for its address
        // itself, and waited for as the others are.
        GDBusConnection* connection = players.connection();
        for (const auto& busName : beingRead) {
            readRoot(connection, busName, [answered, bundleID, connection, busName](std::optional<Root> root) {
                // Each way through has to call answered exactly once per player, or the count
                // would miss 0 and the caller would wait out the deadline.
                if (!root || bundleIDForDesktopEntry(root->desktopEntry) != bundleID) {
                    answered(std::nullopt);
                    return;
                }
                // A second call in a row for the same player; its answer does the counting, so
                // nothing is counted here.
                readArtUrl(connection, busName, answered);
            });
        }
    });
    // Only a missed deadline is logged; a search in which the players answered without a matching
    // address returns none silently.
    if (future.wait_for(std::chrono::duration<double>(addressDeadline)) != std::future_status::ready) {
        NoltaLog::write("Cover-Adresse von " + bundleID + ": die Player antworten nicht binnen " +
                        std::to_string(static_cast<int>(addressDeadline)) + " s");
        return std::nullopt;
    }
    return future.get();
}

}  // namespace nolta
