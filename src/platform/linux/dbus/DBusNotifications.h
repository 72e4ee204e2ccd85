#pragma once

#include "platform/CrossProcessNotifications.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace nolta {

class MainQueue;
class SerialQueue;

// Cross-process notifications as D-Bus signals on the session bus: the name "de.vexa.nolta.open" is
// member "open" of interface "de.vexa.nolta", from any sender and on any object path. Only signals without
// arguments count: a signal's body is never looked at, so no sender can make Nolta unpack or keep what it
// sends. The bus is read on a thread of its own with a private connection; the handlers run on the main
// queue. Without a session bus Nolta runs without them, and it connects again when the bus comes back.
class DBusNotifications final : public CrossProcessNotifications {
public:
    explicit DBusNotifications(MainQueue& mainQueue);
    ~DBusNotifications() override;

    DBusNotifications(const DBusNotifications&) = delete;
    DBusNotifications& operator=(const DBusNotifications&) = delete;

    void observe(const std::string& name, std::function<void()> handler, NotificationFolding folding) override;

    // What a start finds on the session bus: no bus (none reachable within the patience), nobody owning
    // the name, or an owner, which was sent the notification.
    enum class SessionOwner { noBus, free, owned };

    // Whether another process owns `busName` on the session bus; when one does, sends it `notification` as
    // an argument-less signal, as dbus-send does, and waits until it is written out. At most `patience`
    // seconds in all.
    static SessionOwner askOwner(const std::string& busName, const std::string& notification, double patience = 2.0);

    // Claims `busName` on the session bus once the notifications observed so far are listened to, and again
    // after each reconnection. When another process has it, this one stops listening, sends that one
    // `notification` and calls `onOwnedElsewhere` on the main queue.
    void ownName(const std::string& busName, const std::string& notification, std::function<void()> onOwnedElsewhere);

    // Whether the bus connection is up and listening; for tests.
    bool isConnected() const;

    struct Watch;       // what the bus thread's filter reads; outlives this object while GDBus holds it
    struct Connection;  // the bus connection, on the bus thread

private:
    void run(std::function<void()> task);

    // Main thread only.
    std::map<std::string, std::vector<std::function<void()>>> handlers_;
    std::shared_ptr<Watch> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    GMainContext* context_;
    GMainLoop* loop_;
    std::unique_ptr<Connection> connection_;  // used on the bus thread only
    std::unique_ptr<SerialQueue> thread_;  // its one task runs the loop until the connection is shut down
};

}  // namespace nolta
