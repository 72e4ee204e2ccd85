#include "platform/linux/mpris/MprisClientThread.h"

#include "MprisPlayers.h"
#include "base/SerialQueue.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

namespace nolta {

namespace {

constexpr unsigned firstRetryMs = 1000;
constexpr unsigned lastRetryMs = 30000;

// Runs `task` once on `context` after `delayMs` (0: as soon as it iterates); the source is returned so that
// it can be destroyed before it runs.
GSource* runOn(GMainContext* context, unsigned delayMs, std::function<void()> task)
{
    GSource* source = delayMs ? g_timeout_source_new(delayMs) : g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context);
    return source;
}

void destroy(GSource*& source)
{
    if (source) {
        g_source_destroy(source);
        g_source_unref(source);
        source = nullptr;
    }
}

}  // namespace

// The connection and the players, owned by the client's thread.
struct MprisClientThread::Client {
    GMainContext* context;
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    GDBusConnection* shared = nullptr;
    std::unique_ptr<MprisPlayers> players;
    GSource* retry = nullptr;
    GSource* loss = nullptr;
    unsigned retryMs = firstRetryMs;
    bool connecting = false;
    std::vector<std::function<void(MprisPlayers&)>> waiting;  // posted while the players are being read

    explicit Client(GMainContext* context) : context(context) {}
    ~Client() { g_object_unref(cancellable); }

    void connect()
    {
        destroy(retry);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!address) {
            retryLater();
            return;
        }
        connecting = true;
        // A connection of its own: unlike the shared one it never ends the process when the bus goes.
        g_dbus_connection_new_for_address(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable,
            [](GObject*, GAsyncResult* result, gpointer self) {
                GError* error = nullptr;
                GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                g_clear_error(&error);
                if (!cancelled) {
                    static_cast<Client*>(self)->connected(connection);
                }
            },
            this);
        g_free(address);
    }

    void connected(GDBusConnection* newConnection)
    {
        connecting = false;
        if (!newConnection || g_dbus_connection_is_closed(newConnection)) {
            if (newConnection) {
                g_object_unref(newConnection);
            }
            waiting.clear();
            retryLater();
            return;
        }
        connection = newConnection;
        retryMs = firstRetryMs;
        keepSharedConnectionOnClose();
        players = std::make_unique<MprisPlayers>(connection, [this](MprisPlayers::Event event, const std::string&) {
            if (event == MprisPlayers::Event::Settled) {
                runWaiting();
            }
            // The players must not be released inside their own listener.
            if (event == MprisPlayers::Event::Disconnected && !loss) {
                loss = runOn(context, 0, [this] { lost(); });
            }
        });
    }

    // Others in the process (GSettings' dconf backend) use GIO's shared session connection, which raises
    // SIGTERM when the bus goes away unless told otherwise. It is told so each time the bus is there, in
    // case the connection is a new one.
    void keepSharedConnectionOnClose()
    {
        g_bus_get(
            G_BUS_TYPE_SESSION, cancellable,
            [](GObject*, GAsyncResult* result, gpointer self) {
                GError* error = nullptr;
                GDBusConnection* connection = g_bus_get_finish(result, &error);
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                g_clear_error(&error);
                if (cancelled || !connection) {
                    return;
                }
                g_dbus_connection_set_exit_on_close(connection, FALSE);
                auto* client = static_cast<Client*>(self);
                if (client->shared) {
                    g_object_unref(client->shared);
                }
                client->shared = connection;
            },
            this);
    }

    void run(std::function<void(MprisPlayers&)> task)
    {
        if (players && players->settled()) {
            task(*players);
        } else if (connecting || players) {
            waiting.push_back(std::move(task));
        }
    }

    void runWaiting()
    {
        auto tasks = std::move(waiting);
        waiting.clear();
        for (auto& task : tasks) {
            task(*players);
        }
    }

    void lost()
    {
        g_source_unref(loss);
        loss = nullptr;
        disconnect();
        retryLater();
    }

    void retryLater()
    {
        destroy(retry);
        retry = runOn(context, retryMs, [this] {
            g_source_unref(retry);
            retry = nullptr;
            connect();
        });
        retryMs = std::min(retryMs * 2, lastRetryMs);
    }

    void disconnect()
    {
        waiting.clear();
        players.reset();
        if (connection) {
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
            connection = nullptr;
        }
    }

    void shutDown()
    {
        g_cancellable_cancel(cancellable);
        destroy(retry);
        destroy(loss);
        disconnect();
        g_clear_object(&shared);
    }
};

MprisClientThread::MprisClientThread()
    : context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      client_(std::make_unique<Client>(context_))
{
    thread_ = std::make_unique<SerialQueue>("de.vexa.nolta.mpris");
    thread_->async([this] {
        g_main_context_push_thread_default(context_);
        client_->connect();
        g_main_loop_run(loop_);
        client_->shutDown();
        // Lets the cancelled calls hand back what they hold.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    });
}

MprisClientThread::~MprisClientThread()
{
    // Quitting from inside the loop, so that a quit sent before the loop runs is not lost.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.reset();
    client_.reset();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void MprisClientThread::post(std::function<void(MprisPlayers&)> task)
{
    struct Posted {
        Client* client;
        std::function<void(MprisPlayers&)> task;
    };
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* posted = static_cast<Posted*>(data);
            posted->client->run(std::move(posted->task));
            return G_SOURCE_REMOVE;
        },
        new Posted{client_.get(), std::move(task)}, [](gpointer data) { delete static_cast<Posted*>(data); });
}

}  // namespace nolta
