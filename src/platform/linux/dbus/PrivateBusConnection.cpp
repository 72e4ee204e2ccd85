/*
 * Keeps one D-Bus connection alive by running each step as a one-shot GLib source or callback on a
 * single context. connect() leads to connected() or unreachable(); a closed connection goes
 * through loss_ to lost(), and both failure paths end in retryLater(), which calls connect()
 * again. The pending sources hold a plain pointer to the object, so shutDown() has to run on that
 * context before the object is destroyed.
 */
#include "platform/linux/dbus/PrivateBusConnection.h"

#include <gio/gio.h>

#include <algorithm>

namespace nolta {

namespace {

constexpr unsigned firstRetryMs = 1000;
constexpr unsigned lastRetryMs = 30000;

// Destroying takes the source off its context, unref gives back the reference runOnContext()
// handed out; null is a no-op.
void destroy(GSource*& source)
{
    if (source) {
        g_source_destroy(source);
        g_source_unref(source);
        source = nullptr;
    }
}

}  // namespace

GSource* runOnContext(GMainContext* context, unsigned delayMs, std::function<void()> task)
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

PrivateBusConnection::PrivateBusConnection(GMainContext* context, Handlers handlers, std::string address)
    : context_(context),
      handlers_(std::move(handlers)),
      address_(std::move(address)),
      cancellable_(g_cancellable_new()),
      retryMs_(firstRetryMs)
{
}

PrivateBusConnection::~PrivateBusConnection()
{
    g_object_unref(cancellable_);
}

void PrivateBusConnection::connect()
{
    destroy(retry_);
    gchar* address = address_.empty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)
                                      : g_strdup(address_.c_str());
    if (!address) {
        unreachable();
        return;
    }
    connecting_ = true;
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_,
        [](GObject*, GAsyncResult* result, gpointer self) {
            GError* error = nullptr;
            GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_clear_error(&error);
            // After a cancel the object may be gone, so self is touched only when the result is
            // not a cancellation.
            if (!cancelled) {
                static_cast<PrivateBusConnection*>(self)->connected(bus);
            }
        },
        this);
    g_free(address);
}

void PrivateBusConnection::connected(GDBusConnection* bus)
{
    connecting_ = false;
    // A connection may already have closed before this runs; its signal would then be missed, so
    // it counts as a failed try.
    if (!bus || g_dbus_connection_is_closed(bus)) {
        if (bus) {
            g_object_unref(bus);
        }
        unreachable();
        return;
    }
    bus_ = bus;
    retryMs_ = firstRetryMs;
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    closedHandler_ = g_signal_connect(bus_, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer self) {
                                          // Not inside GDBus's own emission: the connection goes next.
                                          auto* connection = static_cast<PrivateBusConnection*>(self);
                                          // One pending source is enough, and a second would
                                          // overwrite the reference held in loss_.
                                          if (!connection->loss_) {
                                              connection->loss_ =
                                                  runOnContext(connection->context_, 0, [connection] { connection->lost(); });
                                          }
                                      }),
                                      this);
    if (handlers_.connected) {
        handlers_.connected(bus_);
    }
}

void PrivateBusConnection::unreachable()
{
    if (handlers_.unreachable) {
        handlers_.unreachable();
    }
    retryLater();
}

void PrivateBusConnection::lost()
{
    // The source is running and removes itself, so only our reference is dropped.
    g_source_unref(loss_);
    loss_ = nullptr;
    if (!bus_ || !g_dbus_connection_is_closed(bus_)) {
        return;
    }
    disconnect();
    retryLater();
}

void PrivateBusConnection::retryLater()
{
    destroy(retry_);
    retry_ = runOnContext(context_, retryMs_, [this] {
        g_source_unref(retry_);
        retry_ = nullptr;
        connect();
    });
    // Pauses run 1000, 2000, 4000, 8000, 16000, then 30000 ms, since 32000 is capped.
    retryMs_ = std::min(retryMs_ * 2, lastRetryMs);
}

void PrivateBusConnection::disconnect()
{
    if (!bus_) {
        return;
    }
    // The handler runs while bus_ is still valid, so users can unregister from it.
    if (handlers_.closing) {
        handlers_.closing(bus_);
    }
    // Disconnected before the close below, so that our own close does not count as a loss.
    if (closedHandler_) {
        g_signal_handler_disconnect(bus_, closedHandler_);
        closedHandler_ = 0;
    }
    g_dbus_connection_close(bus_, nullptr, nullptr, nullptr);
    g_object_unref(bus_);
    bus_ = nullptr;
}

void PrivateBusConnection::shutDown()
{
    // The cancellable is not reset, so a later connect() would end as cancelled.
    g_cancellable_cancel(cancellable_);
    destroy(retry_);
    destroy(loss_);
    disconnect();
}

}  // namespace nolta
