/*
 * Keeps a list of sway's outputs, fed by its IPC socket. connect() subscribes, asks for the list
 * and blocks until it has come; from then on a socket notifier runs readable(), which cuts the
 * byte stream into messages for handle(). An event leads to a new request, and the answer replaces
 * the list and calls `changed` if it differs. Once the connection is lost it stays so, and the
 * screens come from Qt instead.
 */
#include "platform/linux/sway/SwayOutputs.h"

#include "platform/linux/qt/QtScreens.h"

#include <nlohmann/json.hpp>

#include <QRect>
#include <QSocketNotifier>

#include <algorithm>
#include <type_traits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace nolta {

namespace {

// i3's IPC, which sway speaks: "i3-ipc", the payload's length and the message's type, both 32 bits in the
// machine's order, then the payload.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// 6 bytes of magic and two 4-byte numbers: 14 bytes before the payload.
constexpr std::size_t kHeader = sizeof kMagic + 8;
constexpr std::uint32_t kSubscribe = 2;
constexpr std::uint32_t kGetOutputs = 3;
// The highest bit marks an event; the rest is its number, 0 for workspaces and 7 for outputs.
constexpr std::uint32_t kWorkspaceEvent = 0x80000000;
constexpr std::uint32_t kOutputEvent = 0x80000007;
constexpr int kFirstAnswerMs = 1000;

// Sends the whole message or returns false. The socket does not block, so a full buffer counts as
// a failure too.
bool sendMessage(int fd, std::uint32_t type, const std::string& payload)
{
    std::string message(kMagic, sizeof kMagic);
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message += payload;
    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL: a socket closed at the other end gives an error here, where SIGPIPE would
        // end the program.
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // a request this small fits a local socket's buffer, or the socket is gone
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// What connect(), readable(), handle() and refresh() share. `buffer` holds bytes received but not
// yet handled, at times just part of a message. `lost` is not reset: there is no second
// connection.
struct SwayOutputs::State {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string buffer;
    std::vector<Output> outputs;
    bool haveOutputs = false;
    bool lost = false;
    bool subscribed = false;          // sway sends output events
    bool askedForWorkspaces = false;  // the second subscription, where the first was refused
    std::function<void()> changed;
};

SwayOutputs::SwayOutputs(const Screens& qtScreens) : qtScreens_(qtScreens), state_(std::make_unique<State>()) {}

SwayOutputs::~SwayOutputs()
{
    // The notifier goes before the descriptor it watches is closed.
    state_->notifier.reset();
    if (state_->fd >= 0)
        ::close(state_->fd);
}

std::unique_ptr<SwayOutputs> SwayOutputs::connect(const std::string& socketPath, const Screens& qtScreens,
                                                  std::function<void()> changed)
{
    sockaddr_un address{};
    // The path must leave room for its closing zero, which the zeroed `address` already holds.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return {};
    // Owned from here on, so that each early return below closes the socket through the
    // destructor.
    std::unique_ptr<SwayOutputs> self(new SwayOutputs(qtScreens));
    State& state = *self->state_;
    state.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    if (state.fd < 0 || ::connect(state.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    // Subscribed first, so that a change right after the list was made is still announced. The
    // answers come in the same order: once the list is here, `subscribed` is settled.
    if (!sendMessage(state.fd, kSubscribe, R"(["output"])") || !sendMessage(state.fd, kGetOutputs, ""))
        return {};
    // The outputs before the first layout.
    pollfd wait{state.fd, POLLIN, 0};
    // The time limit holds for each wait, not for all together. `changed` is not set yet, so
    // readable() calls nobody here.
    while (!state.haveOutputs && !state.lost && ::poll(&wait, 1, kFirstAnswerMs) > 0)
        self->readable();
    if (!state.haveOutputs)
        return {};
    state.changed = std::move(changed);
    state.notifier = std::make_unique<QSocketNotifier>(state.fd, QSocketNotifier::Read);
    QObject::connect(state.notifier.get(), &QSocketNotifier::activated, [raw = self.get()] { raw->readable(); });
    // Before 1.8 sway refuses output events. An output that comes or goes moves workspaces, and sway
    // announces that; its mode, place and scale reach Qt's screens, which call refresh(). Nothing is polled.
    if (!state.subscribed) {
        // Set before the answer can be read, so that handle() does not take it for the answer to
        // the first subscription.
        state.askedForWorkspaces = true;
        if (!sendMessage(state.fd, kSubscribe, R"(["workspace"])"))
            return {};
    }
    return self;
}

// Takes all that has arrived, then handles the complete messages in it. Several lists in one go
// lead to a single call of `changed`.
void SwayOutputs::readable()
{
    State& state = *state_;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(state.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            state.buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that sway closed the connection; EAGAIN just that nothing more is there for now.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            state.lost = true;
        break;
    }
    bool outputsArrived = false;
    while (state.buffer.size() >= kHeader && !state.lost) {
        // Without the magic the stream is out of step, and nothing tells where the next message
        // begins.
        if (!std::equal(std::begin(kMagic), std::end(kMagic), state.buffer.begin())) {
            state.lost = true;
            break;
        }
        std::uint32_t length = 0;
        std::uint32_t type = 0;
        std::memcpy(&length, state.buffer.data() + sizeof kMagic, 4);
        std::memcpy(&type, state.buffer.data() + sizeof kMagic + 4, 4);
        // The rest comes with a later call: a payload of 100 bytes needs 114 in the buffer, and
        // with 60 there the message waits.
        if (state.buffer.size() < kHeader + length)
            break;
        const std::string payload = state.buffer.substr(kHeader, length);
        state.buffer.erase(0, kHeader + length);
        // handle() stands first so that it runs for each message; after the `||` it would be
        // skipped once a list had brought news.
        outputsArrived = handle(type, payload) || outputsArrived;
    }
    // A closed socket stays readable, so the notifier would fire without end.
    if (state.lost && state.notifier)
        state.notifier->setEnabled(false);
    // A loss is reported as well, as the screens now come from Qt.
    if ((outputsArrived || state.lost) && state.changed)
        state.changed();
}

// Returns before the answer is there; readable() picks it up later.
void SwayOutputs::refresh()
{
    State& state = *state_;
    if (!state.lost)
        state.lost = !sendMessage(state.fd, kGetOutputs, "");
}

// True when the message brought a list that differs from the one held, or the first one. The other
// messages change no output by themselves.
bool SwayOutputs::handle(unsigned type, const std::string& payload)
{
    State& state = *state_;
    if (type == kOutputEvent || type == kWorkspaceEvent) {
        // The event says only that something changed: the list is asked for anew.
        refresh();
        return false;
    }
    if (type == kSubscribe) {
        // With exceptions off, text that does not parse gives a value that is no object, which
        // counts as a refusal.
        const auto reply = nlohmann::json::parse(payload, nullptr, false);
        const bool success = reply.is_object() && reply.value("success", false);
        if (!state.askedForWorkspaces)
            state.subscribed = success;
        return false;
    }
    if (type != kGetOutputs)
        return false;
    auto outputs = parseOutputs(payload);
    // `haveOutputs` tells an empty list from none yet, so the first answer is news even when it
    // names no output.
    const bool news = !state.haveOutputs || outputs != state.outputs;
    state.outputs = std::move(outputs);
    state.haveOutputs = true;
    return news;
}

std::vector<SwayOutputs::Output> SwayOutputs::parseOutputs(const std::string& json)
{
    std::vector<Output> outputs;
    const auto list = nlohmann::json::parse(json, nullptr, false);
    if (!list.is_array())
        return outputs;
    // A field of another type than sway's counts as absent.
    const auto field = [](const nlohmann::json& object, const char* key, auto fallback) {
        // The type of `fallback` decides which JSON type is accepted: a width of "1920" as a
        // string gives 0, and the output is then dropped below.
        const auto it = object.find(key);
        using T = decltype(fallback);
        if (it == object.end())
            return fallback;
        if constexpr (std::is_same_v<T, bool>)
            return it->is_boolean() ? it->template get<bool>() : fallback;
        else if constexpr (std::is_same_v<T, int>)
            return it->is_number_integer() ? it->template get<int>() : fallback;
        else
            return it->is_string() ? it->template get<std::string>() : fallback;
    };
    for (const auto& entry : list) {
        // An entry that does not say whether it is active counts as inactive.
        if (!entry.is_object() || !field(entry, "active", false))
            continue;
        const auto rect = entry.find("rect");
        if (rect == entry.end() || !rect->is_object())
            continue;
        Output output{field(entry, "name", std::string()), field(*rect, "x", 0), field(*rect, "y", 0),
                      field(*rect, "width", 0), field(*rect, "height", 0)};
        if (!output.name.empty() && output.width > 0 && output.height > 0)
            outputs.push_back(std::move(output));
    }
    return outputs;
}

std::vector<ScreenInfo> SwayOutputs::screens() const
{
    // Built anew for each call, so the visible frames follow Qt's work areas even while sway's
    // list stays the same.
    const State& state = *state_;
    if (state.lost)
        return qtScreens_.screens();
    std::vector<ScreenInfo> list;
    for (const Output& output : state.outputs) {
        list.push_back(QtScreens::output(output.name, QRect(output.x, output.y, output.width, output.height)));
    }
    return list;
}

std::optional<ScreenInfo> SwayOutputs::mainScreen() const
{
    return state_->lost ? qtScreens_.mainScreen() : QtScreens::mainOf(screens());
}

}  // namespace nolta
