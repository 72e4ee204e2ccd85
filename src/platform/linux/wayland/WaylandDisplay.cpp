#include "platform/linux/wayland/WaylandDisplay.h"

#include "NoltaLog.h"
#include "platform/linux/wayland/WaylandObjects.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nolta {

namespace {

constexpr uint32_t kButtonLeft = 0x110;
constexpr uint32_t kButtonRight = 0x111;
constexpr uint32_t kButtonMiddle = 0x112;
// Qt counts a wheel notch as 120; Wayland's continuous axis moves about 10 per notch.
constexpr double kAngleDeltaPerAxisUnit = 12.0;
constexpr int kAngleDeltaPerNotch = 120;
constexpr int kDragReceiveTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 5000;  // for a connection made anew

using Globals = WaylandDisplay::Globals;
using SurfaceState = WaylandLayerSurface::State;

QPointF fixedPoint(wl_fixed_t x, wl_fixed_t y) { return {wl_fixed_to_double(x), wl_fixed_to_double(y)}; }

// --- outputs

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t)
{
    // Position and mode are the fallback of WaylandOutputState::frame() for compositors without
    // xdg-output.
    static_cast<WaylandOutputState*>(data)->geometryPosition = QPoint(x, y);
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // A compositor may list other modes too; just the one in use gives the size.
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<WaylandOutputState*>(data)->modeSize = QSize(width, height);
}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, int32_t factor)
{
    // frame() divides by the scale, so it must not fall below 1.
    static_cast<WaylandOutputState*>(data)->scale = std::max(1, factor);
}
void outputName(void* data, wl_output*, const char* name)
{
    auto* output = static_cast<WaylandOutputState*>(data);
    // The name from xdg-output wins: once that object exists, the name sent here merely fills an
    // empty one.
    if (output->name.empty() || !output->xdgOutput)
        output->name = name;
}
void outputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone, outputScale, outputName,
                                            outputDescription};

void xdgOutputPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    static_cast<WaylandOutputState*>(data)->logicalPosition = QPoint(x, y);
}
void xdgOutputSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    static_cast<WaylandOutputState*>(data)->logicalSize = QSize(width, height);
}
void xdgOutputDone(void*, zxdg_output_v1*) {}
void xdgOutputName(void* data, zxdg_output_v1*, const char* name)
{
    static_cast<WaylandOutputState*>(data)->name = name;
}
void xdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {xdgOutputPosition, xdgOutputSize, xdgOutputDone, xdgOutputName,
                                                    xdgOutputDescription};

// Called both when an output appears and when the manager does, since the registry may announce
// them in either order. The guard makes the second call for the same output do nothing.
void watchXdgOutput(Globals& g, WaylandOutputState& output)
{
    if (!g.xdgOutputManager || output.xdgOutput)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(g.xdgOutputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void destroyOutput(WaylandOutputState& output)
{
    // The xdg object was made from the output, so it goes first.
    if (output.xdgOutput)
        zxdg_output_v1_destroy(output.xdgOutput);
    // The release request tells the compositor that the output is no longer used. Older versions
    // lack it, and there the object can just be dropped on this side.
    if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output.output);
    else
        wl_output_destroy(output.output);
}

// --- pointer

void pointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    auto& g = *static_cast<Globals*>(data);
    // Null for a surface that isn't in the list of known ones; events then reach nobody until the
    // pointer enters a known one.
    g.pointerFocus = g.surfaceState(surface);
    g.pointerLocal = fixedPoint(x, y);
    // Presses made elsewhere are unknown here, so counting starts anew.
    g.buttons = 0;
    if (g.pointerFocus && g.pointerFocus->owner->pointer.entered)
        g.pointerFocus->owner->pointer.entered(g.pointerLocal);
}
void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    auto& g = *static_cast<Globals*>(data);
    SurfaceState* left = g.pointerFocus;
    // Cleared before the callback, so that pointerPosition() and pressedButtons() already report
    // no pointer when called from it.
    g.pointerFocus = nullptr;
    g.buttons = 0;
    g.axisPending = false;
    if (left && left->owner->pointer.left)
        left->owner->pointer.left();
}
void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    auto& g = *static_cast<Globals*>(data);
    // Relative to the surface's top left corner; pointerPosition() adds the surface's place.
    g.pointerLocal = fixedPoint(x, y);
    if (g.pointerFocus && g.pointerFocus->owner->pointer.moved)
        g.pointerFocus->owner->pointer.moved(g.pointerLocal);
}
void pointerButton(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state)
{
    auto& g = *static_cast<Globals*>(data);
    // The serial is kept for buttons the switch below ignores as well.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        g.pressSerial = serial;
    unsigned bit = 0;
    Qt::MouseButton qtButton = Qt::NoButton;
    switch (button) {
    case kButtonLeft: bit = 1u; qtButton = Qt::LeftButton; break;
    case kButtonRight: bit = 2u; qtButton = Qt::RightButton; break;
    case kButtonMiddle: bit = 4u; qtButton = Qt::MiddleButton; break;
    default: return;
    }
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    // One bit for each button: left and right held give 1 | 2 = 3, and releasing the left one
    // leaves 2.
    g.buttons = pressed ? (g.buttons | bit) : (g.buttons & ~bit);
    if (g.pointerFocus && g.pointerFocus->owner->pointer.button)
        g.pointerFocus->owner->pointer.button(qtButton, pressed);
}
void sendWheel(Globals& g, QPoint angleDelta)
{
    // Movements too small to round to a whole angle unit end here, as do those with no surface to
    // take them.
    if (!angleDelta.isNull() && g.pointerFocus && g.pointerFocus->owner->pointer.wheel)
        g.pointerFocus->owner->pointer.wheel(angleDelta);
}
// Wayland scrolls positive towards the bottom and right; Qt's angle grows when the wheel turns away.
int axisAngle(double value) { return -static_cast<int>(std::lround(value * kAngleDeltaPerAxisUnit)); }
void pointerAxis(void* data, wl_pointer* pointer, uint32_t, uint32_t axis, wl_fixed_t value)
{
    auto& g = *static_cast<Globals*>(data);
    const double v = wl_fixed_to_double(value);
    const bool vertical = axis == WL_POINTER_AXIS_VERTICAL_SCROLL;
    // Old pointers send no frame event to close a group, so each axis event goes out by itself. A
    // value of 10 downwards becomes an angle of -120.
    if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION) {
        sendWheel(g, vertical ? QPoint(0, axisAngle(v)) : QPoint(axisAngle(v), 0));
        return;
    }
    (vertical ? g.axisValue.ry() : g.axisValue.rx()) += v;
    // Newer pointers collect the values here until pointerFrame() sends both axes as one wheel
    // event.
    g.axisPending = true;
}
void pointerFrame(void* data, wl_pointer*)
{
    auto& g = *static_cast<Globals*>(data);
    if (!g.axisPending)
        return;
    // Where whole notches were reported they replace the continuous value, separately for each
    // axis: two notches down give -240, whatever distance came with them. Index 0 is the
    // horizontal axis, 1 the vertical.
    const QPoint delta(g.axisHasDiscrete[0] ? -g.axisDiscrete.x() * kAngleDeltaPerNotch : axisAngle(g.axisValue.x()),
                       g.axisHasDiscrete[1] ? -g.axisDiscrete.y() * kAngleDeltaPerNotch : axisAngle(g.axisValue.y()));
    // The sums are reset before the callback, so that the next group starts from zero.
    g.axisPending = false;
    g.axisValue = {};
    g.axisDiscrete = {};
    g.axisHasDiscrete[0] = g.axisHasDiscrete[1] = false;
    sendWheel(g, delta);
}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void* data, wl_pointer*, uint32_t axis, int32_t discrete)
{
    auto& g = *static_cast<Globals*>(data);
    const int i = axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? 1 : 0;
    // Kept apart from the count, because notches of opposite direction may add up to 0 and must
    // still win over the continuous value.
    g.axisHasDiscrete[i] = true;
    (i ? g.axisDiscrete.ry() : g.axisDiscrete.rx()) += discrete;
    g.axisPending = true;
}
// Belongs to a later version of the seat than registryGlobal() binds, so it merely fills its place
// in the listener.
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {pointerEnter, pointerLeave, pointerMotion, pointerButton,
                                              pointerAxis, pointerFrame, pointerAxisSource, pointerAxisStop,
                                              pointerAxisDiscrete, pointerAxisValue120};

// Sent again whenever a mouse is plugged in or removed, so it both creates and drops the pointer.
// The comparison with g.pointer keeps a repeated message from creating a second one.
void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto& g = *static_cast<Globals*>(data);
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (hasPointer && !g.pointer) {
        g.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(g.pointer, &kPointerListener, &g);
    } else if (!hasPointer && g.pointer) {
        if (wl_pointer_get_version(g.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(g.pointer);
        else
            wl_pointer_destroy(g.pointer);
        g.pointer = nullptr;
        // No leave event can arrive through a pointer that is gone, so the focus is cleared by
        // hand.
        g.pointerFocus = nullptr;
        g.buttons = 0;
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

// --- drags

// Each offer carries the list of its types as user data.
QStringList* offerTypes(wl_data_offer* offer)
{
    return offer ? static_cast<QStringList*>(wl_data_offer_get_user_data(offer)) : nullptr;
}
void destroyOffer(wl_data_offer* offer)
{
    if (!offer)
        return;
    // The list is reached through the offer, so it must be deleted before the offer itself.
    delete offerTypes(offer);
    wl_data_offer_destroy(offer);
}
void offerOffer(void* data, wl_data_offer*, const char* mimeType)
{
    static_cast<QStringList*>(data)->append(QString::fromUtf8(mimeType));
}
void offerSourceActions(void*, wl_data_offer*, uint32_t) {}
void offerAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener = {offerOffer, offerSourceActions, offerAction};

void deviceDataOffer(void*, wl_data_device*, wl_data_offer* offer)
{
    // The compositor sends the offer's types right after this event, so the listener has to be
    // attached here. The list belongs to the offer until destroyOffer() deletes both.
    wl_data_offer_add_listener(offer, &kOfferListener, new QStringList);
}
void deviceEnter(void* data, wl_data_device*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                 wl_data_offer* offer)
{
    auto& g = *static_cast<Globals*>(data);
    // An offer left over from an earlier drag is dropped, but not when the same one enters another
    // surface.
    if (g.dragOffer != offer)
        destroyOffer(g.dragOffer);
    g.dragOffer = offer;
    g.dragSerial = serial;
    g.dragAccepted = false;
    g.dragFocus = g.surfaceState(surface);
    // A drag over an unknown surface is refused by accepting no type.
    if (!g.dragFocus || !offer) {
        if (offer)
            wl_data_offer_accept(offer, serial, nullptr);
        return;
    }
    // A copy, because the callback may end the drag, and the list would go with its offer.
    const QStringList types = *offerTypes(offer);
    WaylandLayerSurface::DragEvents& events = g.dragFocus->owner->drag;
    if (events.entered)
        events.entered(fixedPoint(x, y), types);
    // The surface may have chosen its type on entering.
    if (!g.dragFocus || g.dragOffer != offer)
        return;
    const QString accepted = g.dragFocus->owner->drag.acceptedType;
    // Both must hold: the surface has named a type, and the source offers it. A surface that wants
    // "text/uri-list" refuses a drag offering just "text/plain".
    g.dragAccepted = !accepted.isEmpty() && types.contains(accepted);
    // Requests for actions exist from version 3 on; sending one to an older offer would be a
    // protocol error.
    const bool v3 = wl_data_offer_get_version(offer) >= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION;
    if (g.dragAccepted) {
        wl_data_offer_accept(offer, serial, accepted.toUtf8().constData());
        if (v3)
            wl_data_offer_set_actions(offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY,
                                      WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    } else {
        // A null type tells the source that a drop here would not be taken.
        wl_data_offer_accept(offer, serial, nullptr);
        if (v3)
            wl_data_offer_set_actions(offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE,
                                      WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE);
    }
}
void deviceLeave(void* data, wl_data_device*)
{
    auto& g = *static_cast<Globals*>(data);
    // Following a drop, deviceDrop() has already cleared both the focus and dragOffer, so no left
    // callback runs and nothing is destroyed here.
    SurfaceState* left = g.dragFocus;
    // After a drop the compositor still says the drag left; the offer stays for finishDrop.
    destroyOffer(g.dragOffer);
    g.dragOffer = nullptr;
    g.dragFocus = nullptr;
    g.dragAccepted = false;
    if (left && left->owner->drag.left)
        left->owner->drag.left();
}
void deviceMotion(void* data, wl_data_device*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    auto& g = *static_cast<Globals*>(data);
    if (g.dragFocus && g.dragOffer && g.dragFocus->owner->drag.moved)
        g.dragFocus->owner->drag.moved(fixedPoint(x, y));
}
void deviceDrop(void* data, wl_data_device*)
{
    auto& g = *static_cast<Globals*>(data);
    // A drop that was never finished gives way to the new one.
    if (g.droppedOffer != g.dragOffer)
        destroyOffer(g.droppedOffer);
    // Ownership moves from dragOffer to droppedOffer, which keeps the offer alive through the
    // leave event. It stays until finishDrop(), the next drop or the destructor.
    g.droppedOffer = g.dragOffer;
    g.droppedAccepted = g.dragAccepted;
    g.dragOffer = nullptr;
    SurfaceState* target = g.dragFocus;
    // Cleared before the callback: from here on the drag is over, and just its data can still be
    // fetched.
    g.dragFocus = nullptr;
    if (target && g.droppedOffer && target->owner->drag.dropped)
        target->owner->drag.dropped();
}
// Clipboard contents are announced through the same kind of offer. They aren't used here, so the
// offer and its list are freed at once, unless it belongs to a drag.
void deviceSelection(void* data, wl_data_device*, wl_data_offer* offer)
{
    auto& g = *static_cast<Globals*>(data);
    if (offer != g.dragOffer && offer != g.droppedOffer)
        destroyOffer(offer);
}
const wl_data_device_listener kDataDeviceListener = {deviceDataOffer, deviceEnter, deviceLeave,
                                                     deviceMotion, deviceDrop, deviceSelection};

// Needs both the manager and the seat, which may be announced in either order, so it is tried
// after each of them.
void watchDataDevice(Globals& g)
{
    if (g.dataDevice || !g.dataDeviceManager || !g.seat)
        return;
    g.dataDevice = wl_data_device_manager_get_data_device(g.dataDeviceManager, g.seat);
    wl_data_device_add_listener(g.dataDevice, &kDataDeviceListener, &g);
}

// --- globals

void wmBasePing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
const xdg_wm_base_listener kWmBaseListener = {wmBasePing};

// Binds at the lower of the two versions: offered 6 and wanted 4 gives 4, offered 3 gives 3.
// Asking for more than is offered would be a protocol error and end the connection.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto& g = *static_cast<Globals*>(data);
    const std::string_view i(interface);
    if (i == wl_compositor_interface.name && !g.compositor) {
        g.compositorVersion = std::min(version, 4u);
        g.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (i == wl_shm_interface.name && !g.shm) {
        g.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (i == wl_seat_interface.name && !g.seat) {
        g.seatVersion = std::min(version, 5u);
        g.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        wl_seat_add_listener(g.seat, &kSeatListener, &g);
        watchDataDevice(g);
    } else if (i == zwlr_layer_shell_v1_interface.name && !g.layerShell) {
        g.layerShellVersion = std::min(version, 4u);
        g.layerShell = bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 4);
    } else if (i == xdg_wm_base_interface.name && !g.wmBase) {
        g.wmBase = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(g.wmBase, &kWmBaseListener, &g);
    } else if (i == wl_data_device_manager_interface.name && !g.dataDeviceManager) {
        g.dataDeviceManagerVersion = std::min(version, 3u);
        g.dataDeviceManager =
            bind<wl_data_device_manager>(registry, name, wl_data_device_manager_interface, version, 3);
        watchDataDevice(g);
    } else if (i == zxdg_output_manager_v1_interface.name && !g.xdgOutputManager) {
        g.xdgOutputManager = bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
        for (auto& output : g.outputs)
            watchXdgOutput(g, *output);
    } else if (i == xdg_activation_v1_interface.name && !g.activation) {
        g.activation = bind<xdg_activation_v1>(registry, name, xdg_activation_v1_interface, version, 1);
    } else if (i == wl_output_interface.name) {
        auto output = std::make_unique<WaylandOutputState>();
        output->registryName = name;
        output->output = bind<wl_output>(registry, name, wl_output_interface, version, 4);
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        watchXdgOutput(g, *output);
        g.outputs.push_back(std::move(output));
    }
}
void registryGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto& g = *static_cast<Globals*>(data);
    const auto it = std::find_if(g.outputs.begin(), g.outputs.end(),
                                 [name](const auto& output) { return output->registryName == name; });
    if (it == g.outputs.end())
        return;
    for (SurfaceState* surface : g.surfaces) {
        if (surface->output == (*it)->output)
            surface->output = nullptr;  // the compositor closes the layer surface
    }
    destroyOutput(**it);
    g.outputs.erase(it);
}
const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

void syncDone(void* data, wl_callback* callback, uint32_t);
const wl_callback_listener kSyncListener = {syncDone};
void syncDone(void* data, wl_callback* callback, uint32_t)
{
    auto& g = *static_cast<Globals*>(data);
    wl_callback_destroy(callback);
    g.syncCallback = nullptr;
    if (--g.syncsLeft > 0) {
        g.syncCallback = wl_display_sync(g.display);
        wl_callback_add_listener(g.syncCallback, &kSyncListener, &g);
        return;
    }
    g.connected();
}

void say(const std::string& line)
{
    qWarning("%s", line.c_str());
    NoltaLog::write(line);
}

std::string seconds(double value)
{
    const long tenths = std::lround(value * 10);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10)
        text += "." + std::to_string(tenths % 10);
    return text + " s";
}

}  // namespace

// Reads the source's data of a drop from a pipe, without blocking.
struct WaylandDragReceive {
    // The reading end of the pipe, owned by this object and closed with it; -1 means none.
    int fd = -1;
    QByteArray data;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> timeout = std::make_unique<QTimer>();
    std::function<void(QByteArray)> done;
    ~WaylandDragReceive()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// Ends a transfer, whether it is complete, failed or timed out. The search makes a second call
// harmless: once the entry has left g.receives, nothing is found and `done` doesn't run again.
void finishReceive(Globals& g, WaylandDragReceive* receive, bool complete)
{
    const auto it = std::find_if(g.receives.begin(), g.receives.end(),
                                 [receive](const auto& r) { return r.get() == receive; });
    if (it == g.receives.end())
        return;
    std::unique_ptr<WaylandDragReceive> owned = std::move(*it);
    g.receives.erase(it);
    // Neither the socket nor the timer may fire again between here and their later deletion.
    owned->notifier->setEnabled(false);
    owned->timeout->stop();
    std::function<void(QByteArray)> done = std::move(owned->done);
    // Data cut short is thrown away: the receiver gets the whole of it or an empty array.
    QByteArray data = complete ? std::move(owned->data) : QByteArray();
    // The notifier or the timer is the sender of the signal running now.
    owned->notifier.release()->deleteLater();
    owned->timeout.release()->deleteLater();
    // Closes the pipe. The callback runs last, on local copies alone, so it may start another
    // transfer or finish the drop.
    owned.reset();
    if (done)
        done(std::move(data));
}

// Called whenever the pipe has something to read; takes what is there and returns, so a slow
// source doesn't hold up the event loop.
void readReceive(Globals& g, WaylandDragReceive* receive)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(receive->fd, chunk, sizeof chunk);
        if (n > 0) {
            receive->data.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Empty for now, but the source still has its end open: the notifier calls again when more
        // arrives.
        if (n < 0 && errno == EAGAIN)
            return;
        // Reading 0 bytes means that the source has closed its end and the data is complete; a
        // negative result is an error. `receive` no longer exists after this call.
        finishReceive(g, receive, n == 0);
        return;
    }
}

}  // namespace

QRect WaylandOutputState::frame() const
{
    // Used when both values have arrived, as one alone gives no rectangle.
    if (logicalPosition && logicalSize)
        return QRect(*logicalPosition, *logicalSize);
    // The mode counts physical pixels: 3840 by 2160 at scale 2 gives a frame of 1920 by 1080.
    return QRect(geometryPosition, modeSize / scale);
}

WaylandLayerSurface::State* WaylandDisplay::Globals::surfaceState(wl_surface* surface) const
{
    if (!surface)
        return nullptr;
    // The user data of a foreign surface may be anything, so the pointer is just compared with the
    // known states and not followed before it is found among them.
    auto* state = static_cast<WaylandLayerSurface::State*>(wl_surface_get_user_data(surface));
    return std::find(surfaces.begin(), surfaces.end(), state) != surfaces.end() ? state : nullptr;
}

WaylandOutputState* WaylandDisplay::Globals::outputAt(QPoint point) const
{
    // The first match wins where outputs overlap, as mirrored ones do; a point outside them gives
    // null.
    for (const auto& output : outputs) {
        if (output->frame().contains(point))
            return output.get();
    }
    return nullptr;
}

void WaylandDisplay::Globals::flush()
{
    if (broken || !display)
        return;
    if (wl_display_flush(display) >= 0) {
        if (writeNotifier)
            writeNotifier->setEnabled(false);
        return;
    }
    if (errno == EAGAIN) {
        // The socket is full: the rest goes once the compositor has read some.
        if (writeNotifier)
            writeNotifier->setEnabled(true);
        return;
    }
    fail();
}

void WaylandDisplay::Globals::fail()
{
    if (broken)
        return;
    broken = true;
    const int error = wl_display_get_error(display);
    std::string what;
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        what = "protocol error " + std::to_string(code) + " on " + (interface ? interface->name : "?") + "@"
               + std::to_string(id);
    } else {
        what = std::string("the connection to the compositor is lost (") + std::strerror(error ? error : errno) + ")";
    }
    owner->lost(what);
}

void WaylandDisplay::Globals::connected() { owner->ready(); }

// For a surface that goes away: out of the list, surfaceState() no longer finds it, so late events
// for it reach nobody.
void WaylandDisplay::Globals::forget(WaylandLayerSurface::State* state)
{
    surfaces.erase(std::remove(surfaces.begin(), surfaces.end(), state), surfaces.end());
    unfocus(state);
}

// Drops the focus without calling the left callbacks, so the caller must deal with the surface's
// own state.
void WaylandDisplay::Globals::unfocus(WaylandLayerSurface::State* state)
{
    if (pointerFocus == state) {
        pointerFocus = nullptr;
        buttons = 0;
    }
    if (dragFocus == state)
        dragFocus = nullptr;
}

WaylandDisplay::WaylandDisplay()
    : globals_(std::make_unique<Globals>()),
      retryTimer_(std::make_unique<QTimer>())
{
    globals_->owner = this;
    retryTimer_->setSingleShot(true);
    QObject::connect(retryTimer_.get(), &QTimer::timeout, [this] {
        Globals& g = *globals_;
        if (g.display && !g.ready && !g.broken) {
            g.broken = true;
            lost("the compositor did not answer within " + seconds(kAnswerTimeoutMs / 1000.0));
            return;
        }
        retry();
    });
}

std::unique_ptr<WaylandDisplay> WaylandDisplay::connect()
{
    std::unique_ptr<WaylandDisplay> self(new WaylandDisplay);
    if (!self->open(true))
        return {};
    self->reconnection_.connected(SystemClock::shared().now());
    return self;
}

bool WaylandDisplay::open(bool wait)
{
    Globals& g = *globals_;
    g.display = wl_display_connect(nullptr);
    if (!g.display)
        return false;
    g.registry = wl_display_get_registry(g.display);
    wl_registry_add_listener(g.registry, &kRegistryListener, &g);
    if (!wait) {
        // The same two steps as below, answered on the event loop.
        g.syncsLeft = 2;
        g.syncCallback = wl_display_sync(g.display);
        wl_callback_add_listener(g.syncCallback, &kSyncListener, &g);
        watch();
        g.flush();
        return true;
    }
    // The globals, then the events of the objects bound to them: the outputs' places, the seat's pointer.
    if (wl_display_roundtrip(g.display) < 0 || wl_display_roundtrip(g.display) < 0) {
        qWarning("Wayland: the compositor did not answer");
        return false;
    }
    if (!g.compositor || !g.shm || !g.seat || !g.layerShell)
        return false;
    g.ready = true;
    watch();
    return true;
}

void WaylandDisplay::watch()
{
    Globals& g = *globals_;
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(g.display), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { dispatch(); });
    g.writeNotifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(g.display), QSocketNotifier::Write);
    g.writeNotifier->setEnabled(false);
    QObject::connect(g.writeNotifier.get(), &QSocketNotifier::activated, [&g] { g.flush(); });
    // Requests made anywhere on the main thread go out before it waits.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(),
                         [&g] { g.flush(); });
    }
}

void WaylandDisplay::release()
{
    Globals& g = *globals_;
    if (!g.display)
        return;
    notifier_.reset();
    g.writeNotifier.reset();
    WaylandLayerSurface::State* pointerFocus = g.pointerFocus;
    WaylandLayerSurface::State* dragFocus = g.dragFocus;
    std::vector<std::function<void()>> popupsDone;
    while (!g.receives.empty())
        finishReceive(g, g.receives.back().get(), false);
    for (WaylandLayerSurface::State* state : g.surfaces) {
        releaseSurfaceObjects(*state);
        if (state->popupParent && state->popupDone)
            popupsDone.push_back(state->popupDone);
    }
    destroyOffer(g.dragOffer);
    destroyOffer(g.droppedOffer);
    if (g.syncCallback)
        wl_callback_destroy(g.syncCallback);
    if (g.dataDevice) {
        if (wl_data_device_get_version(g.dataDevice) >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION)
            wl_data_device_release(g.dataDevice);
        else
            wl_data_device_destroy(g.dataDevice);
    }
    if (g.pointer)
        wl_pointer_destroy(g.pointer);
    for (auto& output : g.outputs)
        destroyOutput(*output);
    if (g.xdgOutputManager)
        zxdg_output_manager_v1_destroy(g.xdgOutputManager);
    if (g.activation)
        xdg_activation_v1_destroy(g.activation);
    if (g.dataDeviceManager)
        wl_data_device_manager_destroy(g.dataDeviceManager);
    if (g.wmBase)
        xdg_wm_base_destroy(g.wmBase);
    if (g.layerShell) {
        if (g.layerShellVersion >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(g.layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(g.layerShell));
    }
    if (g.seat)
        wl_seat_destroy(g.seat);
    if (g.shm)
        wl_shm_destroy(g.shm);
    if (g.compositor)
        wl_compositor_destroy(g.compositor);
    wl_registry_destroy(g.registry);
    if (!g.broken)
        wl_display_flush(g.display);
    wl_display_disconnect(g.display);

    // A fresh start for the next connection; the surfaces and their wishes stay.
    std::vector<WaylandLayerSurface::State*> surfaces = std::move(g.surfaces);
    g = Globals();
    g.owner = this;
    g.surfaces = surfaces;
    // What was over the surfaces has left them, and the menus are gone.
    const auto alive = [&g](WaylandLayerSurface::State* state) {
        return state && std::find(g.surfaces.begin(), g.surfaces.end(), state) != g.surfaces.end();
    };
    if (alive(pointerFocus) && pointerFocus->owner->pointer.left)
        pointerFocus->owner->pointer.left();
    if (alive(dragFocus) && dragFocus->owner->drag.left)
        dragFocus->owner->drag.left();
    for (const auto& done : popupsDone)
        done();
}

void WaylandDisplay::lost(const std::string& what)
{
    Globals& g = *globals_;
    if (notifier_)
        notifier_->setEnabled(false);
    if (g.writeNotifier)
        g.writeNotifier->setEnabled(false);
    const std::optional<double> wait = reconnection_.failed(SystemClock::shared().now());
    if (!wait) {
        say("Wayland: " + what + "; " + std::to_string(reconnection.tries)
            + " connections made anew failed in a row, the layer surfaces stop");
        retryTimer_->stop();
        // Not from inside the call that found the failure.
        QTimer::singleShot(0, retryTimer_.get(), [this] {
            release();
            if (!gaveUp_ && gaveUp) {
                gaveUp_ = true;
                gaveUp();
            }
        });
        return;
    }
    say("Wayland: " + what + "; connecting again in " + seconds(*wait));
    retryTimer_->start(static_cast<int>(std::lround(*wait * 1000)));
}

void WaylandDisplay::retry()
{
    release();
    if (!open(false)) {
        globals_->broken = true;
        lost("no compositor to connect to");
        return;
    }
    retryTimer_->start(kAnswerTimeoutMs);
}

void WaylandDisplay::ready()
{
    Globals& g = *globals_;
    if (!g.compositor || !g.shm || !g.seat || !g.layerShell) {
        g.broken = true;
        lost("the compositor offers no layer shell now");
        return;
    }
    retryTimer_->stop();
    g.ready = true;
    say("Wayland: connected again; the layer surfaces are made anew");
    reconnection_.connected(SystemClock::shared().now());
    const std::vector<WaylandLayerSurface::State*> surfaces = g.surfaces;
    for (WaylandLayerSurface::State* state : surfaces) {
        if (std::find(g.surfaces.begin(), g.surfaces.end(), state) != g.surfaces.end())
            remapSurface(*state);
    }
    g.flush();
}

WaylandDisplay::~WaylandDisplay()
{
    retryTimer_->stop();
    Globals& g = *globals_;
    // Its owners are gone or go now: nothing is told.
    for (WaylandLayerSurface::State* state : g.surfaces) {
        state->owner->pointer = {};
        state->owner->drag = {};
        state->popupDone = nullptr;
    }
    release();
    for (WaylandLayerSurface::State* state : g.surfaces)
        state->g = nullptr;  // its objects went with the connection
    g.surfaces.clear();
}

std::vector<WaylandDisplay::Output> WaylandDisplay::outputs() const
{
    std::vector<Output> result;
    for (const auto& output : globals_->outputs)
        result.push_back({output->name, output->frame()});
    return result;
}

// Wayland tells a client the pointer's place just over its own surfaces, so elsewhere there is no
// answer. A surface at (100, 50) with the pointer at (5.5, 3) in it gives (105.5, 53).
std::optional<QPointF> WaylandDisplay::pointerPosition() const
{
    const Globals& g = *globals_;
    if (!g.pointerFocus)
        return std::nullopt;
    return QPointF(g.pointerFocus->frame.topLeft()) + g.pointerLocal;
}

unsigned WaylandDisplay::pressedButtons() const { return globals_->pointerFocus ? globals_->buttons : 0u; }

void WaylandDisplay::receiveDragData(const QString& mimeType, std::function<void(QByteArray)> done)
{
    Globals& g = *globals_;
    wl_data_offer* offer = g.droppedOffer ? g.droppedOffer : g.dragOffer;
    int fds[2] = {-1, -1};
    if (g.broken || !offer || !offerTypes(offer)->contains(mimeType) || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        QTimer::singleShot(0, retryTimer_.get(), [done = std::move(done)] {
            if (done)
                done({});
        });
        return;
    }
    wl_data_offer_receive(offer, mimeType.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    g.flush();

    auto receive = std::make_unique<WaylandDragReceive>();
    WaylandDragReceive* raw = receive.get();
    raw->fd = fds[0];
    raw->done = std::move(done);
    raw->notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    QObject::connect(raw->notifier.get(), &QSocketNotifier::activated, [&g, raw] { readReceive(g, raw); });
    raw->timeout->setSingleShot(true);
    QObject::connect(raw->timeout.get(), &QTimer::timeout, [&g, raw] { finishReceive(g, raw, false); });
    raw->timeout->start(kDragReceiveTimeoutMs);
    g.receives.push_back(std::move(receive));
}

void WaylandDisplay::finishDrop(bool accepted)
{
    Globals& g = *globals_;
    if (!g.droppedOffer)
        return;
    // Finishing is allowed just for a drop whose type was accepted, and from version 3 on;
    // otherwise the compositor would answer with a protocol error.
    if (accepted && g.droppedAccepted
        && wl_data_offer_get_version(g.droppedOffer) >= WL_DATA_OFFER_FINISH_SINCE_VERSION)
        wl_data_offer_finish(g.droppedOffer);
    destroyOffer(g.droppedOffer);
    g.droppedOffer = nullptr;
    g.droppedAccepted = false;
    // Sent now, so that the source learns without delay that it can let go of its data.
    g.flush();
}

wl_display* WaylandDisplay::display() const { return globals_->display; }

void WaylandDisplay::dispatch()
{
    Globals& g = *globals_;
    if (g.broken || !g.display)
        return;
    while (wl_display_prepare_read(g.display) != 0) {
        if (wl_display_dispatch_pending(g.display) < 0) {
            g.fail();
            return;
        }
    }
    if (wl_display_read_events(g.display) < 0 || wl_display_dispatch_pending(g.display) < 0) {
        g.fail();
        return;
    }
    g.flush();
}

}  // namespace nolta
