/*
 * Keeps a live list of the compositor's outputs, with their names and logical rectangles, and
 * hands it out as ScreenInfo values. Registry events create and remove Output records, and the
 * listener callbacks fill them in through raw pointers. connect() gathers the first state with two
 * blocking round trips; from then on a socket notifier drives dispatch(), whose callbacks report
 * through State::announce(). Once the connection fails, State::lost sends both queries to Qt's
 * screens, and nothing here clears it again.
 */
#include "platform/linux/wayland/WaylandOutputs.h"

#include "platform/linux/qt/QtScreens.h"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <QRect>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace nolta {

namespace {

// One bound output, filled in piece by piece as events arrive. The listeners hold its address, so
// it must stay where it is while its proxies exist.
struct Output {
    WaylandOutputs::State* owner = nullptr;
    uint32_t registryName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;
    QPoint geometryPosition;
    QSize modeSize;
    int scale = 1;
    std::optional<QPoint> logicalPosition;
    std::optional<QSize> logicalSize;

    // The logical rectangle counts only when both its place and its size have arrived. Until then
    // the current mode divided by the scale stands in: 3840x2160 at scale 2 gives 1920x1080 at the
    // wl_output's own position.
    QRect frame() const
    {
        if (logicalPosition && logicalSize)
            return QRect(*logicalPosition, *logicalSize);
        return QRect(geometryPosition, modeSize / scale);
    }
};

}  // namespace

struct WaylandOutputs::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;

    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> changed;
    bool lost = false;

    // Silent until connect() has set `changed`, so the events of the first two round trips cause
    // no calls.
    void announce()
    {
        if (changed)
            changed();
    }
};

namespace {

using State = WaylandOutputs::State;

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t)
{
    static_cast<Output*>(data)->geometryPosition = QPoint(x, y);
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // A compositor may list several modes; those not flagged as current are ignored.
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output*>(data)->modeSize = QSize(width, height);
}
// Every change of an output ends with its done event (the xdg-output's too, from its version 3).
void outputDone(void* data, wl_output*) { static_cast<Output*>(data)->owner->announce(); }
// Kept at 1 or more because frame() divides by it.
void outputScale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); }
void outputName(void* data, wl_output*, const char* name)
{
    auto* output = static_cast<Output*>(data);
    // The xdg-output's name wins whichever comes first: xdgOutputName overwrites without asking,
    // while this one gives way once a name is known and an xdg-output exists.
    if (output->name.empty() || !output->xdgOutput)
        output->name = name;
}
void outputDescription(void*, wl_output*, const char*) {}
// libwayland calls these by position, so they stand in the protocol's event order, as do those of
// the other listener tables.
const wl_output_listener kOutputListener = {outputGeometry, outputMode,       outputDone,
                                            outputScale,    outputName,       outputDescription};

void xdgOutputPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    static_cast<Output*>(data)->logicalPosition = QPoint(x, y);
}
void xdgOutputSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    static_cast<Output*>(data)->logicalSize = QSize(width, height);
}
void xdgOutputDone(void* data, zxdg_output_v1*) { static_cast<Output*>(data)->owner->announce(); }
void xdgOutputName(void* data, zxdg_output_v1*, const char* name) { static_cast<Output*>(data)->name = name; }
void xdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {xdgOutputPosition, xdgOutputSize, xdgOutputDone, xdgOutputName,
                                                    xdgOutputDescription};

// Called both when the manager turns up and when an output does, since the registry may announce
// either first. It does nothing without a manager or for an output already watched.
void watchXdgOutput(State& state, Output& output)
{
    if (!state.xdgOutputManager || output.xdgOutput)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(state.xdgOutputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

// The xdg-output goes before the wl_output it describes. Older wl_output versions lack the release
// request, so there only the client's proxy is destroyed.
void destroyOutput(Output& output)
{
    if (output.xdgOutput)
        zxdg_output_v1_destroy(output.xdgOutput);
    if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output.output);
    else
        wl_output_destroy(output.output);
}

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto& state = *static_cast<State*>(data);
    const std::string_view i(interface);
    if (i == zxdg_output_manager_v1_interface.name && !state.xdgOutputManager) {
        // The bound version is capped at what the listener table covers, here and for wl_output
        // below. Raising a cap needs a handler for each event the newer version adds.
        state.xdgOutputManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
        for (auto& output : state.outputs)
            watchXdgOutput(state, *output);
    } else if (i == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->owner = &state;
        output->registryName = name;
        output->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
        // Moving the unique_ptr into the vector later leaves the record's address unchanged, so
        // the pointer given to the listener stays good, also when the vector grows.
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        watchXdgOutput(state, *output);
        state.outputs.push_back(std::move(output));
    }
}
void registryGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto& state = *static_cast<State*>(data);
    const auto it = std::find_if(state.outputs.begin(), state.outputs.end(),
                                 [name](const auto& output) { return output->registryName == name; });
    // Removals of other kinds of globals arrive here too and match no output.
    if (it == state.outputs.end())
        return;
    destroyOutput(**it);
    state.outputs.erase(it);
    // No done event follows a removal, so it is announced here, after the record has left the
    // list.
    state.announce();
}
const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

}  // namespace

WaylandOutputs::WaylandOutputs(const Screens& qtScreens) : qtScreens_(qtScreens), state_(std::make_unique<State>()) {}

// On an early return the destructor releases whatever was already made, which is why it checks for
// each missing piece.
std::unique_ptr<WaylandOutputs> WaylandOutputs::connect(const Screens& qtScreens, std::function<void()> changed)
{
    std::unique_ptr<WaylandOutputs> self(new WaylandOutputs(qtScreens));
    State& state = *self->state_;
    state.display = wl_display_connect(nullptr);
    if (!state.display)
        return {};
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &kRegistryListener, &state);
    // The globals, then the outputs' names and places.
    if (wl_display_roundtrip(state.display) < 0 || wl_display_roundtrip(state.display) < 0)
        return {};
    state.changed = std::move(changed);
    state.notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(state.display), QSocketNotifier::Read);
    // The raw pointer is enough, as the notifier belongs to the very object it points to and goes
    // with it.
    QObject::connect(state.notifier.get(), &QSocketNotifier::activated, [raw = self.get()] { raw->dispatch(); });
    return self;
}

WaylandOutputs::~WaylandOutputs()
{
    State& state = *state_;
    // The notifier watches the descriptor that the disconnect closes, so it goes first. The
    // proxies follow, before the display they belong to.
    state.notifier.reset();
    if (!state.display)
        return;
    for (auto& output : state.outputs)
        destroyOutput(*output);
    if (state.xdgOutputManager)
        zxdg_output_manager_v1_destroy(state.xdgOutputManager);
    if (state.registry)
        wl_registry_destroy(state.registry);
    wl_display_disconnect(state.display);
}

void WaylandOutputs::dispatch()
{
    State& state = *state_;
    if (state.lost)
        return;
    // The socket is readable, so reading does not wait; what it brought is handled, and the requests the
    // handlers made (binding a new output) are sent.
    if (wl_display_prepare_read(state.display) == 0) {
        // Preparing succeeds only while no events are queued; otherwise the read is skipped and
        // the queued events are dispatched below. A successful prepare must be followed by a read
        // or a cancel.
        if (wl_display_read_events(state.display) < 0) {
            state.lost = true;
        }
    }
    // A flush also fails when the socket is merely full. That leaves no error on the display, so
    // the connection is not given up for it.
    if (!state.lost && (wl_display_dispatch_pending(state.display) < 0 || wl_display_flush(state.display) < 0)) {
        state.lost = state.lost || wl_display_get_error(state.display) != 0;
    }
    if (state.lost) {
        // A dead socket would keep waking the notifier. `lost` is already set here, so a `changed`
        // that asks for the screens gets Qt's.
        state.notifier->setEnabled(false);
        state.announce();  // Qt's screens from now on
    }
}

std::vector<ScreenInfo> WaylandOutputs::screens() const
{
    const State& state = *state_;
    if (state.lost)
        return qtScreens_.screens();
    std::vector<ScreenInfo> list;
    for (const auto& output : state.outputs) {
        // Outputs whose name or size has not arrived are left out; the done event after those
        // values announces the fuller list.
        if (!output->name.empty() && !output->frame().isEmpty())
            list.push_back(QtScreens::output(output->name, output->frame()));
    }
    return list;
}

std::optional<ScreenInfo> WaylandOutputs::mainScreen() const
{
    return state_->lost ? qtScreens_.mainScreen() : QtScreens::mainOf(screens());
}

}  // namespace nolta
