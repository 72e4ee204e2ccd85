#include "platform/linux/wayland/WaylandActivation.h"

#include "platform/linux/wayland/WaylandObjects.h"

#include <QTimer>

namespace nolta {

namespace {

// One token asked for: its callback waits for the compositor's done.
struct PendingToken {
    xdg_activation_token_v1* token = nullptr;
    std::function<void(std::string)> done;
};

void tokenDone(void* data, xdg_activation_token_v1* token, const char* text)
{
    std::unique_ptr<PendingToken> pending(static_cast<PendingToken*>(data));
    xdg_activation_token_v1_destroy(token);
    pending->done(text ? std::string(text) : std::string());
}
const xdg_activation_token_v1_listener kTokenListener = {tokenDone};

}  // namespace

void WaylandActivation::request(std::function<void(std::string token)> done)
{
    WaylandDisplay::Globals& g = display_.globals();
    if (g.broken || !g.display || !g.activation) {
        QTimer::singleShot(0, [done = std::move(done)] { done({}); });
        return;
    }
    auto* pending = new PendingToken{xdg_activation_v1_get_activation_token(g.activation), std::move(done)};
    xdg_activation_token_v1_add_listener(pending->token, &kTokenListener, pending);
    // Without the press a compositor that checks tokens grants one that brings nothing to the front. The
    // surface stays unnamed: Nolta's layer surfaces never take the keyboard, and wlroots refuses a token
    // whose surface lacks the keyboard focus.
    if (g.seat && g.pressSerial)
        xdg_activation_token_v1_set_serial(pending->token, g.pressSerial, g.seat);
    xdg_activation_token_v1_commit(pending->token);
    g.flush();
}

}  // namespace nolta
