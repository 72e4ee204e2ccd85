#pragma once

// The state behind WaylandDisplay and WaylandLayerSurface, shared by their two sources.

#include "platform/linux/wayland/WaylandDisplay.h"
#include "platform/linux/wayland/WaylandLayerSurface.h"

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>

namespace nolta {

struct WaylandOutputState {
    uint32_t registryName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;
    QPoint geometryPosition;
    QSize modeSize;
    int scale = 1;
    std::optional<QPoint> logicalPosition;
    std::optional<QSize> logicalSize;
    QRect frame() const;
};

struct WaylandDragReceive;

struct WaylandDisplay::Globals {
    WaylandDisplay* owner = nullptr;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    uint32_t seatVersion = 0;
    wl_pointer* pointer = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    uint32_t layerShellVersion = 0;
    xdg_wm_base* wmBase = nullptr;
    wl_data_device_manager* dataDeviceManager = nullptr;
    uint32_t dataDeviceManagerVersion = 0;
    wl_data_device* dataDevice = nullptr;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;
    xdg_activation_v1* activation = nullptr;  // where the compositor offers it
    std::vector<std::unique_ptr<WaylandOutputState>> outputs;
    std::vector<WaylandLayerSurface::State*> surfaces;  // all alive, with or without a wl_surface
    bool broken = false;
    bool ready = false;  // the globals are bound: surfaces may be made
    std::unique_ptr<QSocketNotifier> writeNotifier;  // while the socket is full
    // The two syncs of a connection made anew: the globals, then the events of the objects bound to them.
    wl_callback* syncCallback = nullptr;
    int syncsLeft = 0;

    WaylandLayerSurface::State* pointerFocus = nullptr;
    QPointF pointerLocal;
    unsigned buttons = 0;
    uint32_t pressSerial = 0;  // the last button press's, for a popup's grab and activation tokens
    // One wl_pointer.frame's worth of scrolling (the seat's version 5 and later).
    QPointF axisValue;
    QPoint axisDiscrete;
    bool axisHasDiscrete[2] = {false, false};
    bool axisPending = false;

    WaylandLayerSurface::State* dragFocus = nullptr;
    wl_data_offer* dragOffer = nullptr;
    uint32_t dragSerial = 0;
    bool dragAccepted = false;
    wl_data_offer* droppedOffer = nullptr;
    bool droppedAccepted = false;
    std::vector<std::unique_ptr<WaylandDragReceive>> receives;

    WaylandLayerSurface::State* surfaceState(wl_surface* surface) const;
    WaylandOutputState* outputAt(QPoint point) const;
    void flush();
    void fail();
    // The two syncs of a connection made anew came back.
    void connected();
    // The surface's wl_surface goes: the pointer and drags over it with it.
    void unfocus(WaylandLayerSurface::State* state);
    // The surface goes.
    void forget(WaylandLayerSurface::State* state);
};

struct WaylandShmBuffer {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    size_t bytes = 0;
    QSize size;
    QImage image;
    int scale = 1;  // of the picture drawn into it
    bool busy = false;
};

struct WaylandLayerSurface::State {
    WaylandLayerSurface* owner = nullptr;
    WaylandDisplay::Globals* g = nullptr;
    Layer layer = Layer::Top;
    std::string name;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    wl_output* output = nullptr;
    QRect outputFrame;  // of `output` when the surface was last placed on it, for the margins
    QRect frame;
    QRegion inputRegion;
    bool shown = false;
    // The layer surface's role: Unmapped needs the first commit without a buffer, then a configure.
    enum class Phase { Unmapped, AwaitingConfigure, Configured } phase = Phase::Unmapped;
    bool hasBuffer = false;
    // Size and margins, and the input region, not yet sent: the next picture's commit carries them, so the
    // compositor never places the old picture at the new place.
    bool placementDue = false;
    bool inputRegionDue = false;
    wl_callback* frameCallback = nullptr;
    bool waitingForBuffer = false;
    WaylandShmBuffer buffers[2];
    int drawing = -1;
    int bufferScale = 1;  // as the surface was last told

    // A popup of another surface rather than a layer surface of its own: wished at `frame`, placed where
    // the compositor's configure says.
    State* popupParent = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_popup* xdgPopup = nullptr;
    std::function<void()> popupDone;
};

// The connection went: the surface's objects are released with it, its wishes kept for the next one.
void releaseSurfaceObjects(WaylandLayerSurface::State& state);
// A connection made anew: a shown layer surface maps again and wants a whole picture.
void remapSurface(WaylandLayerSurface::State& state);

}  // namespace nolta
