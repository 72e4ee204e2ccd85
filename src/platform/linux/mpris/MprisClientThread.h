#pragma once

#include <functional>
#include <memory>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace nolta {

class MprisPlayers;
class SerialQueue;

// The program's MPRIS client: the session's players, followed on a thread of its own with a GLib main
// context of its own, so that nothing a program on the bus does can stall the caller. It connects to the
// session bus on that thread and, whenever the bus is missing or goes away, tries again after a pause that
// doubles from 1 s up to 30 s. Ends its thread when destroyed.
class MprisClientThread {
public:
    MprisClientThread();
    ~MprisClientThread();

    MprisClientThread(const MprisClientThread&) = delete;
    MprisClientThread& operator=(const MprisClientThread&) = delete;

    // Runs `task` on the client's thread with the players, in order: at once when they are read, once
    // they are read while the client connects or reads them, never while there is no bus. Callable from
    // any thread; returns at once.
    void post(std::function<void(MprisPlayers&)> task);

private:
    struct Client;

    GMainContext* context_;
    GMainLoop* loop_;
    std::unique_ptr<Client> client_;  // used on the thread only
    std::unique_ptr<SerialQueue> thread_;  // its one task runs the loop until the client ends
};

}  // namespace nolta
