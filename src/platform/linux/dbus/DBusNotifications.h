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
// It also holds the session's bus name: the process that owns it is the session's one.
class DBusNotifications final : public CrossProcessNotifications {
public:
    // Starts connecting at once. What arrives before a main queue is attached is kept for it.
    DBusNotifications();
    ~DBusNotifications() override;

    DBusNotifications(const DBusNotifications&) = delete;
    DBusNotifications& operator=(const DBusNotifications&) = delete;

    // What a claim of the bus name came to: the name is this process's, another's, or no bus answered.
    enum class Claim { noBus, ours, taken };

    // Listens to the notifications `names`, then asks for `busName`, and waits for the bus's answer at most
    // `patience` seconds. When another process has the name, sends it `request` (as dbus-send does), listens
    // no more and returns `taken`. The name is asked for again whenever the connection comes back.
    Claim claim(const std::string& busName, const std::vector<std::string>& names, const std::string& request,
                double patience = 2.0);

    // Sends `notification` (as dbus-send does) to the process that owns `busName`, if one does, and waits until
    // it is written out, at most `patience` seconds; false when nobody owns the name or it did not go out.
    static bool sendToOwner(const std::string& busName, const std::string& notification, double patience = 2.0);

    // From now on the handlers run on `mainQueue`; what was kept until now comes first.
    void attach(MainQueue& mainQueue);
    // Runs `handler` on the main queue when a later claim (the bus came back) finds the name another's.
    void whenNameTaken(std::function<void()> handler);

    void observe(const std::string& name, std::function<void()> handler, NotificationFolding folding) override;
    // `name` for this process's own handlers, as if it had come over the bus (a request given on the command
    // line to the start that became the session's Nolta).
    void deliverHere(const std::string& name);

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
