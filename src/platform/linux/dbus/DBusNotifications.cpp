#include "platform/linux/dbus/DBusNotifications.h"

#include "base/MainQueue.h"
#include "base/NotificationBurst.h"
#include "base/SerialQueue.h"
#include "platform/linux/dbus/PrivateBusConnection.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

namespace nolta {

namespace {

// "de.vexa.nolta.open" → interface "de.vexa.nolta", member "open".
bool split(const std::string& name, std::string& interface, std::string& member)
{
    // The last dot divides the name, so neither side of it may be empty. GLib wants a dot within
    // the interface too: "nolta.open" is refused because "nolta" alone is no interface name.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return false;
    }
    interface = name.substr(0, dot);
    member = name.substr(dot + 1);
    return g_dbus_is_interface_name(interface.c_str()) && g_dbus_is_member_name(member.c_str());
}

}  // namespace

// The names being observed and the way to the main thread. The bus thread's filter reads it under the mutex;
// once closed it posts nothing, so a filter still running while Nolta shuts down reaches nothing that is gone.
// What arrives before the main thread takes it is folded into one burst, with one post waiting at most: a
// sender flooding the bus costs the main thread what one notification of each kind costs. Until a main queue
// is attached the burst is kept.
struct DBusNotifications::Watch : std::enable_shared_from_this<Watch> {
    std::mutex mutex;
    MainQueue* mainQueue = nullptr;
    std::set<std::string> names;       // "de.vexa.nolta.open", …
    std::set<std::string> interfaces;  // "de.vexa.nolta"
    NotificationBurst burst;
    bool heldBack = false;  // a burst began before the main queue came
    std::function<void(std::vector<std::string>)> onMainThread;
    bool closed = false;
    std::atomic<bool> connected{false};
    // The bus name's claim: its state for the one who waits for it, and who is told when it is taken later.
    std::condition_variable claimed;
    std::optional<Claim> claim;
    std::function<void()> onNameTaken;

    bool watchesInterface(const char* interface)
    {
        std::lock_guard lock(mutex);
        return interfaces.count(interface) != 0;
    }

    // On GDBus's worker thread, before the message is dispatched anywhere.
    void deliver(GDBusMessage* message)
    {
        // A notification has no arguments; a signal with any is not one, and its body is never read.
        const char* signature = g_dbus_message_get_signature(message);
        if (signature && *signature) {
            return;
        }
        const char* interface = g_dbus_message_get_interface(message);
        const char* member = g_dbus_message_get_member(message);
        if (!interface || !member) {
            return;
        }
        std::string name = std::string(interface) + "." + member;
        std::lock_guard lock(mutex);
        if (closed || !names.count(name) || !burst.add(name)) {
            return;
        }
        if (mainQueue) {
            postBurst();
        } else {
            heldBack = true;
        }
    }

    // With the mutex held.
    void postBurst()
    {
        mainQueue->post([watch = shared_from_this(), handler = onMainThread] {
            std::vector<std::string> burstNames;
            {
                std::lock_guard lock(watch->mutex);
                burstNames = watch->burst.take();
            }
            handler(std::move(burstNames));
        });
    }

    void settleClaim(Claim state)
    {
        std::lock_guard lock(mutex);
        if (!claim || *claim != state) {
            claim = state;
            claimed.notify_all();
        }
    }
};

struct DBusNotifications::Connection {
    std::shared_ptr<Watch> watch;
    PrivateBusConnection link;
    guint filter = 0;
    // The well-known name this process claims, asked for after the signals' match rules: on one connection
    // the bus handles them in order, so whoever sees the name owned reaches a listener.
    std::string busName;
    std::string request;  // what to send the name's owner when another process has it
    bool unreached = false;  // the last try to connect found no bus

    Connection(GMainContext* context, std::shared_ptr<Watch> watch)
        : watch(std::move(watch)),
          link(context, {.connected = [this](GDBusConnection* bus) { connected(bus); },
                         .unreachable = [this] { unreachable(); },
                         .closing = [this](GDBusConnection* bus) { closing(bus); }})
    {
    }

    void connect() { link.connect(); }

    // No bus now: a claim waiting for one hears so.
    void unreachable()
    {
        unreached = true;
        if (!busName.empty()) {
            std::lock_guard lock(watch->mutex);
            if (!watch->claim) {
                watch->claim = Claim::noBus;
                watch->claimed.notify_all();
            }
        }
    }

    void connected(GDBusConnection* bus)
    {
        unreached = false;
        filter = g_dbus_connection_add_filter(
            bus,
            [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) -> GDBusMessage* {
                auto& watch = **static_cast<std::shared_ptr<Watch>*>(data);
                if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) {
                    return message;
                }
                const char* interface = g_dbus_message_get_interface(message);
                if (!interface || !watch.watchesInterface(interface)) {
                    return message;
                }
                watch.deliver(message);
                g_object_unref(message);  // handled here; nothing else on this connection wants it
                return nullptr;
            },
            new std::shared_ptr<Watch>(watch), [](gpointer data) { delete static_cast<std::shared_ptr<Watch>*>(data); });
        std::set<std::string> interfaces;
        {
            std::lock_guard lock(watch->mutex);
            interfaces = watch->interfaces;
        }
        for (const auto& interface : interfaces) {
            addMatch(interface);
        }
        watch->connected = true;
        requestName();
    }

    void requestName()
    {
        GDBusConnection* bus = link.bus();
        if (!bus || busName.empty()) {
            return;  // asked for when the connection comes
        }
        constexpr guint32 doNotQueue = 4;  // DBUS_NAME_FLAG_DO_NOT_QUEUE
        g_dbus_connection_call(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", busName.c_str(), doNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
            link.cancellable(),
            [](GObject* bus, GAsyncResult* result, gpointer self) {
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                g_clear_error(&error);
                if (cancelled) {
                    return;
                }
                auto* connection = static_cast<Connection*>(self);
                guint32 answer = 0;
                if (reply) {
                    g_variant_get(reply, "(u)", &answer);
                    g_variant_unref(reply);
                }
                constexpr guint32 primaryOwner = 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
                constexpr guint32 exists = 3;        // DBUS_REQUEST_NAME_REPLY_EXISTS
                constexpr guint32 alreadyOwner = 4;  // DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER
                if (answer == exists) {
                    connection->taken();
                } else {
                    // A bus that refuses the name decides nothing: this process goes on as without a bus.
                    connection->watch->settleClaim(answer == primaryOwner || answer == alreadyOwner ? Claim::ours
                                                                                                      : Claim::noBus);
                }
            },
            this);
    }

    // Another process has the name: it hears from here no more and gets the request this start is for.
    void taken()
    {
        std::string interface;
        std::string member;
        {
            std::lock_guard lock(watch->mutex);
            watch->closed = true;
            if (watch->mainQueue && watch->onNameTaken) {
                watch->mainQueue->post(watch->onNameTaken);
            }
        }
        if (split(request, interface, member) &&
            g_dbus_connection_emit_signal(link.bus(), nullptr, "/", interface.c_str(), member.c_str(), nullptr,
                                          nullptr)) {
            // Out before the process ends; a stuck bus is bounded by the claim's own wait.
            g_dbus_connection_flush_sync(link.bus(), link.cancellable(), nullptr);
        }
        watch->settleClaim(Claim::taken);
    }

    void addMatch(const std::string& interface)
    {
        GDBusConnection* bus = link.bus();
        if (!bus) {
            return;  // matched when the connection comes
        }
        const std::string rule = "type='signal',interface='" + interface + "'";
        g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "AddMatch", g_variant_new("(s)", rule.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                               link.cancellable(), nullptr, nullptr);
    }

    void closing(GDBusConnection* bus)
    {
        watch->connected = false;
        if (filter) {
            g_dbus_connection_remove_filter(bus, filter);
            filter = 0;
        }
    }

    void shutDown() { link.shutDown(); }
};

DBusNotifications::DBusNotifications()
    : watch_(std::make_shared<Watch>()),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      connection_(std::make_unique<Connection>(context_, watch_))
{
    // Handlers live on the main thread with this object; a post that arrives after it is gone finds nothing.
    watch_->onMainThread = [this, alive = std::weak_ptr<bool>(alive_)](const std::vector<std::string>& names) {
        for (const auto& name : names) {
            if (alive.expired()) {
                return;
            }
            auto it = handlers_.find(name);
            if (it == handlers_.end()) {
                continue;
            }
            const auto handlers = it->second;  // a handler may observe more
            for (const auto& handler : handlers) {
                handler();
            }
        }
    };
    thread_ = std::make_unique<SerialQueue>("de.vexa.nolta.notifications");
    thread_->async([this] {
        g_main_context_push_thread_default(context_);
        connection_->connect();
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
}

DBusNotifications::~DBusNotifications()
{
    {
        std::lock_guard lock(watch_->mutex);
        watch_->closed = true;
    }
    run([this] {
        connection_->shutDown();
        g_main_loop_quit(loop_);
    });
    thread_.reset();
    // Sources still attached (a cancelled call's completion) go with the context.
    while (g_main_context_pending(context_)) {
        g_main_context_iteration(context_, FALSE);
    }
    connection_.reset();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    // The filter may hold the watch a little longer; it posts nothing now that it is closed.
    watch_.reset();
}

void DBusNotifications::run(std::function<void()> task)
{
    g_source_unref(runOnContext(context_, 0, std::move(task)));
}

DBusNotifications::Claim DBusNotifications::claim(const std::string& busName, const std::vector<std::string>& names,
                                                  const std::string& request, double patience)
{
    if (!g_dbus_is_name(busName.c_str()) || g_dbus_is_unique_name(busName.c_str())) {
        return Claim::noBus;
    }
    std::set<std::string> newInterfaces;
    {
        std::lock_guard lock(watch_->mutex);
        for (const auto& name : names) {
            std::string interface;
            std::string member;
            if (split(name, interface, member)) {
                watch_->names.insert(name);
                if (watch_->interfaces.insert(interface).second) {
                    newInterfaces.insert(interface);
                }
            }
        }
        watch_->claim.reset();
    }
    run([connection = connection_.get(), busName, request, newInterfaces] {
        connection->busName = busName;
        connection->request = request;
        for (const auto& interface : newInterfaces) {
            connection->addMatch(interface);
        }
        if (connection->unreached && !connection->link.bus()) {
            connection->unreachable();  // no bus came before the claim: none is waited for
        }
        connection->requestName();
    });
    std::unique_lock lock(watch_->mutex);
    watch_->claimed.wait_for(lock, std::chrono::duration<double>(patience), [this] { return watch_->claim.has_value(); });
    // A bus that does not answer in time decides nothing now; its answer may still come.
    return watch_->claim.value_or(Claim::noBus);
}

bool DBusNotifications::sendToOwner(const std::string& busName, const std::string& notification, double patience)
{
    struct Ask {
        std::string busName;
        std::string interface;
        std::string member;
        GMainLoop* loop = nullptr;
        GCancellable* cancellable = g_cancellable_new();
        GDBusConnection* bus = nullptr;
        bool sent = false;
    } ask;
    ask.busName = busName;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address || !g_dbus_is_name(busName.c_str()) || !split(notification, ask.interface, ask.member)) {
        g_free(address);
        g_object_unref(ask.cancellable);
        return false;
    }
    // Its own context and a deadline: a bus that does not answer cannot hold the caller up.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    ask.loop = g_main_loop_new(context, FALSE);
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, ask.cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto& ask = *static_cast<Ask*>(data);
            ask.bus = g_dbus_connection_new_for_address_finish(result, nullptr);
            if (!ask.bus) {
                g_main_loop_quit(ask.loop);
                return;
            }
            g_dbus_connection_call(
                ask.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", ask.busName.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1,
                ask.cancellable,
                [](GObject* bus, GAsyncResult* result, gpointer data) {
                    auto& ask = *static_cast<Ask*>(data);
                    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
                    gboolean owned = FALSE;
                    if (reply) {
                        g_variant_get(reply, "(b)", &owned);
                        g_variant_unref(reply);
                    }
                    if (!owned) {
                        g_main_loop_quit(ask.loop);
                        return;
                    }
                    if (!g_dbus_connection_emit_signal(ask.bus, nullptr, "/", ask.interface.c_str(), ask.member.c_str(),
                                                       nullptr, nullptr)) {
                        g_main_loop_quit(ask.loop);
                        return;
                    }
                    g_dbus_connection_flush(
                        ask.bus, ask.cancellable,
                        [](GObject* bus, GAsyncResult* result, gpointer data) {
                            auto& ask = *static_cast<Ask*>(data);
                            ask.sent = g_dbus_connection_flush_finish(G_DBUS_CONNECTION(bus), result, nullptr);
                            g_main_loop_quit(ask.loop);
                        },
                        data);
                },
                data);
        },
        &ask);
    g_free(address);
    GSource* deadline = runOnContext(context, unsigned(patience * 1000), [&ask] {
        g_cancellable_cancel(ask.cancellable);
        g_main_loop_quit(ask.loop);
    });
    g_main_loop_run(ask.loop);
    g_source_destroy(deadline);
    g_source_unref(deadline);
    // A call still under way completes in this context only, which nothing runs after this.
    g_cancellable_cancel(ask.cancellable);
    while (g_main_context_pending(context)) {
        g_main_context_iteration(context, FALSE);
    }
    if (ask.bus) {
        g_dbus_connection_close(ask.bus, nullptr, nullptr, nullptr);
        g_object_unref(ask.bus);
    }
    g_main_loop_unref(ask.loop);
    g_object_unref(ask.cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return ask.sent;
}

void DBusNotifications::attach(MainQueue& mainQueue)
{
    std::lock_guard lock(watch_->mutex);
    watch_->mainQueue = &mainQueue;
    if (watch_->heldBack) {
        watch_->heldBack = false;
        watch_->postBurst();
    }
}

void DBusNotifications::whenNameTaken(std::function<void()> handler)
{
    auto guarded = [alive = std::weak_ptr<bool>(alive_), handler = std::move(handler)] {
        if (!alive.expired() && handler) {
            handler();
        }
    };
    std::lock_guard lock(watch_->mutex);
    watch_->onNameTaken = std::move(guarded);
}

void DBusNotifications::deliverHere(const std::string& name)
{
    std::lock_guard lock(watch_->mutex);
    if (watch_->closed || !watch_->names.count(name) || !watch_->burst.add(name)) {
        return;
    }
    if (watch_->mainQueue) {
        watch_->postBurst();
    } else {
        watch_->heldBack = true;
    }
}

bool DBusNotifications::isConnected() const
{
    // Atomic, so it needs no mutex. True means the match rules were requested, not that the bus
    // has confirmed them.
    return watch_->connected;
}

void DBusNotifications::observe(const std::string& name, std::function<void()> handler, NotificationFolding folding)
{
    std::string interface;
    std::string member;
    if (!handler || !split(name, interface, member)) {
        return;
    }
    handlers_[name].push_back(std::move(handler));
    bool newInterface = false;
    {
        std::lock_guard lock(watch_->mutex);
        watch_->names.insert(name);
        watch_->burst.declare(name, std::move(folding));
        newInterface = watch_->interfaces.insert(interface).second;
    }
    if (newInterface) {
        run([connection = connection_.get(), interface] { connection->addMatch(interface); });
    }
}

}  // namespace nolta
