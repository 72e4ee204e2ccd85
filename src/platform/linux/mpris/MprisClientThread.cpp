#include "platform/linux/mpris/MprisClientThread.h"

#include "MprisPlayers.h"
#include "base/SerialQueue.h"
#include "platform/linux/dbus/PrivateBusConnection.h"

#include <gio/gio.h>

#include <vector>

namespace nolta {

// The connection and the players, owned by the client's thread.
struct MprisClientThread::Client {
    PrivateBusConnection connection;
    GDBusConnection* shared = nullptr;
    std::unique_ptr<MprisPlayers> players;
    std::vector<std::function<void(MprisPlayers&)>> waiting;  // posted while the players are being read

    explicit Client(GMainContext* context)
        : connection(context, {.connected = [this](GDBusConnection* bus) { connected(bus); },
                               .unreachable = [this] { waiting.clear(); },
                               .closing = [this](GDBusConnection*) { release(); }})
    {
    }

    void connect() { connection.connect(); }

    void connected(GDBusConnection* bus)
    {
        keepSharedConnectionOnClose();
        players = std::make_unique<MprisPlayers>(bus, [this](MprisPlayers::Event event, const std::string&) {
            if (event == MprisPlayers::Event::Settled) {
                runWaiting();
            }
        });
    }

    // Others in the process (GSettings' dconf backend) use GIO's shared session connection, which raises
    // SIGTERM when the bus goes away unless told otherwise. It is told so each time the bus is there, in
    // case the connection is a new one.
    void keepSharedConnectionOnClose()
    {
        g_bus_get(
            G_BUS_TYPE_SESSION, connection.cancellable(),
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
        } else if (connection.connecting() || players) {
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

    // The players go with their connection.
    void release()
    {
        waiting.clear();
        players.reset();
    }

    void shutDown()
    {
        connection.shutDown();
        waiting.clear();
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
