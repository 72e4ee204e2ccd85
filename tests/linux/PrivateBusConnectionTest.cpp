/*
 * Checks when a private D-Bus connection tries, retries and gives up, against a dbus-daemon the
 * tests start and stop themselves. The fixture owns a GLib main context, and the connection's
 * handlers append what they report, with the time, to one list. Nothing arrives through the
 * context unless the test iterates it, so each test calls connect, then waits for a number of
 * events and compares their kinds, their bus and the time between them.
 */
#include "platform/linux/dbus/PrivateBusConnection.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace nolta;
using namespace nolta::testing;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A dbus-daemon of its own listening at `socket`, ended when this goes.
class BusDaemon {
public:
    // Returns once the socket file exists or five seconds have passed, so callers ask listening()
    // before they rely on the bus.
    explicit BusDaemon(const std::filesystem::path& socket) : socket_(socket)
    {
        const std::string address = "--address=unix:path=" + socket.string();
        // Without forking, the spawned process is the daemon itself, and the pid kept here is the
        // one to signal and reap.
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", address.c_str(), nullptr};
        if (::posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = 0;
            return;
        }
        const auto start = Clock::now();
        while (!std::filesystem::exists(socket_) && secondsSince(start) < 5) {
            ::usleep(10000);
        }
    }
    ~BusDaemon() { end(); }

    bool listening() const { return pid_ > 0 && std::filesystem::exists(socket_); }

    void end()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            // A second call, such as the destructor's after an explicit end, then does nothing and
            // cannot signal a reaped pid.
            pid_ = 0;
            std::error_code ignored;
            // A socket file left behind would make the next daemon at this path seem to listen
            // before it does. The error code keeps a file that is already gone from throwing,
            // which matters in a destructor.
            std::filesystem::remove(socket_, ignored);
        }
    }

private:
    std::filesystem::path socket_;
    pid_t pid_ = 0;
};

// The connection on a context of the test's own, which the test iterates; what it heard, with when.
class PrivateBusConnectionTest : public ::testing::Test {
protected:
    // Thread-default, as on the thread that runs the connection: GIO completes its calls there.
    void SetUp() override
    {
        context = g_main_context_new();
        g_main_context_push_thread_default(context);
    }
    void TearDown() override
    {
        // A skipped test never made a connection. Otherwise the order counts: shut down, let the
        // pending callbacks run while the connection and the list still exist, then destroy it
        // with the context still the thread's default.
        if (connection) {
            connection->shutDown();
            while (g_main_context_iteration(context, FALSE)) {
            }
            connection.reset();
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    void make(const std::string& address)
    {
        connection = std::make_unique<PrivateBusConnection>(
            context,
            PrivateBusConnection::Handlers{
                .connected = [this](GDBusConnection* bus) { heard.push_back({"connected", Clock::now(), bus}); },
                .unreachable = [this] { heard.push_back({"unreachable", Clock::now(), nullptr}); },
                .closing = [this](GDBusConnection* bus) { heard.push_back({"closing", Clock::now(), bus}); }},
            address);
    }

    // Iterates the context until `count` events have been heard, at most `seconds`.
    bool hear(std::size_t count, double seconds)
    {
        // The count is the total since the test began, not the number of new events. Iterating
        // without blocking keeps the deadline even when nothing happens.
        const auto start = Clock::now();
        while (heard.size() < count && secondsSince(start) < seconds) {
            g_main_context_iteration(context, FALSE);
            ::usleep(1000);
        }
        return heard.size() >= count;
    }

    double between(std::size_t first, std::size_t second) const
    {
        return std::chrono::duration<double>(heard[second].at - heard[first].at).count();
    }

    struct Event {
        std::string what;
        Clock::time_point at;
        // Held without a reference, so it serves for comparing identity; whoever wants to use it
        // later must take a reference first.
        GDBusConnection* bus;
    };

    GMainContext* context = nullptr;
    std::unique_ptr<PrivateBusConnection> connection;
    std::vector<Event> heard;
};

TEST_F(PrivateBusConnectionTest, TriesAgainWithoutABusAfterAPauseThatDoubles)
{
    TemporaryFolder folder("nolta-bus-");
    make("unix:path=" + (folder.path() / "no-bus").string());
    connection->connect();
    ASSERT_TRUE(hear(3, 6));
    for (const auto& event : heard) {
        EXPECT_EQ(event.what, "unreachable");
    }
    // The pauses are one second, then two, so the three tries fall at about 0, 1 and 3 seconds.
    // The lower bounds allow 50 ms for timer rounding, the upper ones 600 ms for a slow machine.
    EXPECT_GE(between(0, 1), 0.95);
    EXPECT_LT(between(0, 1), 1.6);
    EXPECT_GE(between(1, 2), 1.95);
    EXPECT_LT(between(1, 2), 2.6);
    EXPECT_EQ(connection->bus(), nullptr);
}

TEST_F(PrivateBusConnectionTest, ConnectsAgainASecondAfterTheBusWentAwayEachTime)
{
    TemporaryFolder folder("nolta-bus-");
    const auto socket = folder.path() / "bus";
    auto daemon = std::make_unique<BusDaemon>(socket);
    if (!daemon->listening()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    make("unix:path=" + socket.string());
    connection->connect();
    ASSERT_TRUE(hear(1, 5));
    ASSERT_EQ(heard[0].what, "connected");
    ASSERT_NE(heard[0].bus, nullptr);
    EXPECT_EQ(connection->bus(), heard[0].bus);
    EXPECT_FALSE(connection->connecting());

    // The second round shows that a successful connection resets the pause: had it gone on
    // doubling, two seconds would break the bound of 1.6.
    for (int loss = 0; loss < 2; ++loss) {
        // The bus goes and comes back at once: the next try, a second later, finds it.
        const std::size_t closing = heard.size();
        daemon->end();
        ASSERT_TRUE(hear(closing + 1, 5)) << "loss " << loss;
        EXPECT_EQ(heard[closing].what, "closing") << "loss " << loss;
        EXPECT_EQ(connection->bus(), nullptr) << "loss " << loss;
        // The new daemon is built before the old object is destroyed. That is harmless because
        // end() has already run on the old one; otherwise its destructor would remove the new
        // socket.
        daemon = std::make_unique<BusDaemon>(socket);
        ASSERT_TRUE(daemon->listening());
        ASSERT_TRUE(hear(closing + 2, 5)) << "loss " << loss;
        EXPECT_EQ(heard[closing + 1].what, "connected") << "loss " << loss;
        EXPECT_GE(between(closing, closing + 1), 0.95) << "loss " << loss;
        EXPECT_LT(between(closing, closing + 1), 1.6) << "loss " << loss;
        EXPECT_EQ(connection->bus(), heard[closing + 1].bus) << "loss " << loss;
    }
}

TEST_F(PrivateBusConnectionTest, AShutDownClosesAndTriesNoMore)
{
    TemporaryFolder folder("nolta-bus-");
    const auto socket = folder.path() / "bus";
    BusDaemon daemon(socket);
    if (!daemon.listening()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    make("unix:path=" + socket.string());
    connection->connect();
    ASSERT_TRUE(hear(1, 5));
    ASSERT_EQ(heard[0].what, "connected");
    GDBusConnection* bus = heard[0].bus;
    // Keeps the bus object alive after the connection lets go of it, so that it can still be asked
    // below whether it is closed.
    g_object_ref(bus);
    connection->shutDown();
    // The context has not been iterated since the shutdown, so the closing event was reported from
    // within the call.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].what, "closing");
    EXPECT_EQ(heard[1].bus, bus);
    EXPECT_EQ(connection->bus(), nullptr);
    // The daemon is still listening, so a retry would succeed and be heard; 1.5 seconds is longer
    // than the first pause of one second.
    EXPECT_FALSE(hear(3, 1.5)) << heard.back().what;
    EXPECT_TRUE(g_dbus_connection_is_closed(bus));  // closed on GDBus's worker thread meanwhile
    g_object_unref(bus);
}

}  // namespace
