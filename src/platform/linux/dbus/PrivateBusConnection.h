#pragma once

#include <functional>
#include <string>

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace nolta {

// Runs `task` once on `context` after `delayMs` (0: as soon as it iterates). Returns the source with a
// reference the caller owns, so that it can be destroyed before it runs.
GSource* runOnContext(GMainContext* context, unsigned delayMs, std::function<void()> task);

// A connection of its own to the session bus, made and used on the thread that runs `context`: the shared
// one would end the process when the bus goes away. Whenever the bus is missing or the connection closes,
// it tries again after a pause that doubles from 1 s up to 30 s, and back to 1 s once connected.
class PrivateBusConnection {
public:
    struct Handlers {
        std::function<void(GDBusConnection* bus)> connected;  // the connection is up and stays this object's
        std::function<void()> unreachable;                    // no bus this time; the next try is set
        std::function<void(GDBusConnection* bus)> closing;    // lost or shut down: let go of what uses it
    };

    // The bus at `address`; empty: the session bus's address at each try.
    PrivateBusConnection(GMainContext* context, Handlers handlers, std::string address = {});
    ~PrivateBusConnection();

    PrivateBusConnection(const PrivateBusConnection&) = delete;
    PrivateBusConnection& operator=(const PrivateBusConnection&) = delete;

    // Tries now; a try that was set for later is dropped.
    void connect();
    // Cancels what is under way (calls made with `cancellable()` too), drops the next try and closes.
    void shutDown();

    GDBusConnection* bus() const { return bus_; }
    // Whether a connection is being made now.
    bool connecting() const { return connecting_; }
    GCancellable* cancellable() const { return cancellable_; }

private:
    void connected(GDBusConnection* bus);
    void unreachable();
    void lost();
    void retryLater();
    void disconnect();

    GMainContext* context_;
    Handlers handlers_;
    std::string address_;
    GCancellable* cancellable_;
    GDBusConnection* bus_ = nullptr;
    unsigned long closedHandler_ = 0;
    GSource* retry_ = nullptr;
    GSource* loss_ = nullptr;
    unsigned retryMs_;
    bool connecting_ = false;
};

}  // namespace nolta
