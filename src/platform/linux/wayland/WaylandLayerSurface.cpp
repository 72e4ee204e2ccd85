#include "platform/linux/wayland/WaylandLayerSurface.h"

#include "platform/linux/wayland/WaylandObjects.h"

#include <QtDebug>

#include <sys/mman.h>
#include <unistd.h>

namespace nolta {

namespace {

using State = WaylandLayerSurface::State;

// Takes an empty buffer too. The reset also drops the QImage, which points into the mapping
// without owning it, so an image pointer from beginDraw() must not be used after this.
void destroyBuffer(WaylandShmBuffer& buffer)
{
    if (buffer.buffer)
        wl_buffer_destroy(buffer.buffer);
    if (buffer.data)
        ::munmap(buffer.data, buffer.bytes);
    buffer = WaylandShmBuffer();
}

// The compositor has finished reading the buffer, so it may be painted again. If beginDraw() had
// found both buffers busy, this is what wakes the owner; with a frame callback still pending,
// frameDone() does that instead.
void bufferRelease(void* data, wl_buffer* released)
{
    auto& state = *static_cast<State*>(data);
    for (WaylandShmBuffer& buffer : state.buffers) {
        if (buffer.buffer == released)
            buffer.busy = false;
    }
    if (state.waitingForBuffer && !state.frameCallback && state.shown) {
        state.waitingForBuffer = false;
        if (state.owner->readyToDraw)
            state.owner->readyToDraw();
    }
}
const wl_buffer_listener kBufferListener = {bufferRelease};

// Fills `buffer` with new shared memory, 4 bytes a pixel: 300x40 gives a stride of 1200 and 48000
// bytes. On failure `buffer` stays as it was, which is empty when beginDraw() calls, so a later
// draw tries again. The new memory is all zeros, that is, transparent.
bool createBuffer(State& state, WaylandShmBuffer& buffer, QSize size)
{
    const int stride = size.width() * 4;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(size.height());
    const int fd = ::memfd_create("nolta-layer-surface", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    void* data = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        ::close(fd);
        qWarning("Wayland: no shared memory for a %dx%d picture", size.width(), size.height());
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(state.g->shm, fd, static_cast<int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
    // queued the request, so neither the pool nor our descriptor is needed any longer.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &state);
    buffer.data = data;
    buffer.bytes = bytes;
    buffer.size = size;
    // ARGB8888 little endian is QImage's premultiplied ARGB32.
    buffer.image = QImage(static_cast<uchar*>(data), size.width(), size.height(), stride,
                          QImage::Format_ARGB32_Premultiplied);
    buffer.busy = false;
    return true;
}

uint32_t shellLayer(WaylandLayerSurface::Layer layer)
{
    return layer == WaylandLayerSurface::Layer::Overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY
                                                        : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

// Turns the global frame into distances from the output's top left, which the top and left anchors
// make the surface's position. On an output at (1920, 0), a frame at (2000, 30) gets top 30 and
// left 80. Takes effect with the next commit.
void sendMargins(State& state)
{
    const QPoint offset = state.frame.topLeft() - state.outputFrame.topLeft();
    zwlr_layer_surface_v1_set_margin(state.layerSurface, offset.y(), 0, 0, offset.x());
}

// At least 1 each way: zero would ask the compositor to choose, which the protocol allows only
// between opposite anchors, and a negative size would wrap to a huge unsigned one.
void sendSize(State& state)
{
    zwlr_layer_surface_v1_set_size(state.layerSurface, static_cast<uint32_t>(std::max(1, state.frame.width())),
                                   static_cast<uint32_t>(std::max(1, state.frame.height())));
}

// Rectangles are relative to the surface's top left. An empty region lets all pointer input
// through to what lies below. The compositor copies the region, so it can be destroyed at once.
void sendInputRegion(State& state)
{
    wl_region* region = wl_compositor_create_region(state.g->compositor);
    for (const QRect& rect : state.inputRegion)
        wl_region_add(region, rect.x(), rect.y(), rect.width(), rect.height());
    wl_surface_set_input_region(state.surface, region);
    wl_region_destroy(region);
}

void frameDone(void* data, wl_callback* callback, uint32_t)
{
    auto& state = *static_cast<State*>(data);
    wl_callback_destroy(callback);
    // Cleared before the owner is called, since beginDraw() refuses to draw while a callback is
    // pending.
    if (state.frameCallback == callback)
        state.frameCallback = nullptr;
    if (state.shown && state.owner->readyToDraw)
        state.owner->readyToDraw();
}
const wl_callback_listener kFrameListener = {frameDone};

// A callback left set after its surface is unmapped or gone might not fire, and beginDraw() would
// then keep returning null.
void dropFrameCallback(State& state)
{
    if (state.frameCallback)
        wl_callback_destroy(state.frameCallback);
    state.frameCallback = nullptr;
}

void destroyRole(State& state);

void layerConfigure(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial, uint32_t, uint32_t)
{
    auto& state = *static_cast<State*>(data);
    // Each in the order it came, before the commit that answers it. Anchored at the top left with a size of
    // its own, the surface is given the size it asked for, so pictures are drawn at the frame's size: one
    // answering an older size must not shrink the next picture back to it.
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    if (state.phase == State::Phase::Unmapped)
        return;
    state.phase = State::Phase::Configured;
    if (state.shown && !state.frameCallback && state.owner->readyToDraw)
        state.owner->readyToDraw();
}
void layerClosed(void* data, zwlr_layer_surface_v1*)
{
    // Its output went, or the compositor let it go: the next show or frame places it anew.
    destroyRole(*static_cast<State*>(data));
}
const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {layerConfigure, layerClosed};

void xdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    auto& state = *static_cast<State*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (state.phase == State::Phase::Unmapped)
        return;
    state.phase = State::Phase::Configured;
    if (state.shown && !state.frameCallback && state.owner->readyToDraw)
        state.owner->readyToDraw();
}
const xdg_surface_listener kXdgSurfaceListener = {xdgSurfaceConfigure};

// Replaces the wished frame with the place the compositor chose. With the parent at (100, 0), an
// answer of (20, 30) puts the popup at (120, 30), which frame() then reports.
void popupConfigure(void* data, xdg_popup*, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto& state = *static_cast<State*>(data);
    // Relative to the parent's top left.
    const QPoint parent = state.popupParent ? state.popupParent->frame.topLeft() : QPoint();
    state.frame = QRect(parent + QPoint(x, y), QSize(std::max(1, width), std::max(1, height)));
}
// The compositor dismissed the popup. Its objects stay until the owner hears of it and lets the
// surface go.
void popupDone(void* data, xdg_popup*)
{
    auto& state = *static_cast<State*>(data);
    if (state.popupDone)
        state.popupDone();
}
// Nothing here asks for a reposition, as setFrame() leaves popups alone. The slot is still filled
// because libwayland aborts on an event whose handler is null.
void popupRepositioned(void*, xdg_popup*, uint32_t) {}
const xdg_popup_listener kPopupListener = {popupConfigure, popupDone, popupRepositioned};

void destroyRole(State& state)
{
    if (state.g)
        state.g->unfocus(&state);
    dropFrameCallback(state);
    if (state.xdgPopup)
        xdg_popup_destroy(state.xdgPopup);
    if (state.xdgSurface)
        xdg_surface_destroy(state.xdgSurface);
    state.xdgPopup = nullptr;
    state.xdgSurface = nullptr;
    if (state.layerSurface)
        zwlr_layer_surface_v1_destroy(state.layerSurface);
    if (state.surface)
        wl_surface_destroy(state.surface);
    state.layerSurface = nullptr;
    state.surface = nullptr;
    state.output = nullptr;
    state.phase = State::Phase::Unmapped;
    state.hasBuffer = false;
    state.placementDue = false;
    state.inputRegionDue = false;
    state.bufferScale = 1;
    state.drawing = -1;
    // Whether a release still comes for what the gone surface held is up to the compositor; fresh buffers
    // do not depend on it.
    for (WaylandShmBuffer& buffer : state.buffers) {
        if (buffer.busy)
            destroyBuffer(buffer);
    }
}

void createRole(State& state)
{
    WaylandDisplay::Globals& g = *state.g;
    // The output under the frame's centre. With none there, null lets the compositor choose, and
    // the margins count from (0, 0).
    WaylandOutputState* output = g.outputAt(state.frame.center());
    state.output = output ? output->output : nullptr;
    // Kept for sendMargins(), which needs the origin of the output this role was made for.
    state.outputFrame = output ? output->frame() : QRect();
    state.surface = wl_compositor_create_surface(g.compositor);
    wl_surface_set_user_data(state.surface, &state);
    state.layerSurface = zwlr_layer_shell_v1_get_layer_surface(g.layerShell, state.surface, state.output,
                                                               shellLayer(state.layer), state.name.c_str());
    zwlr_layer_surface_v1_add_listener(state.layerSurface, &kLayerSurfaceListener, &state);
    state.phase = State::Phase::Unmapped;
}

// A popup's role: placed by a positioner at the wished corner, kept on the output by sliding and flipping.
bool createPopupRole(State& state)
{
    WaylandDisplay::Globals& g = *state.g;
    State* parent = state.popupParent;
    // A popup needs xdg_wm_base and a parent that has its layer role at this moment;
    // beginMapping() reports a failure here as a dismissal.
    if (!g.wmBase || !parent || !parent->layerSurface)
        return false;
    state.surface = wl_compositor_create_surface(g.compositor);
    wl_surface_set_user_data(state.surface, &state);
    state.xdgSurface = xdg_wm_base_get_xdg_surface(g.wmBase, state.surface);
    xdg_surface_add_listener(state.xdgSurface, &kXdgSurfaceListener, &state);
    xdg_positioner* positioner = xdg_wm_base_create_positioner(g.wmBase);
    const QPoint at = state.frame.topLeft() - parent->frame.topLeft();
    xdg_positioner_set_size(positioner, std::max(1, state.frame.width()), std::max(1, state.frame.height()));
    // A 1x1 anchor at the wished corner, relative to the parent, from which the popup grows right
    // and down. A popup wished at (140, 30) over a parent at (100, 0) is anchored at (40, 30).
    xdg_positioner_set_anchor_rect(positioner, at.x(), at.y(), 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X
                                                             | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y
                                                             | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
    // The xdg parent is null because the parent is a layer surface; get_popup below names it, and
    // has to do so before the first commit.
    state.xdgPopup = xdg_surface_get_popup(state.xdgSurface, nullptr, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(state.xdgPopup, &kPopupListener, &state);
    zwlr_layer_surface_v1_get_popup(parent->layerSurface, state.xdgPopup);
    // A grab needs the serial of a user's press and must come before the popup is mapped. Without
    // one the popup opens ungrabbed.
    if (g.seat && g.pressSerial)
        xdg_popup_grab(state.xdgPopup, g.seat, g.pressSerial);
    sendInputRegion(state);
    wl_surface_commit(state.surface);
    state.phase = State::Phase::AwaitingConfigure;
    return true;
}

// The first commit of a mapping: the whole state and no buffer; the picture waits for the configure.
void beginMapping(State& state)
{
    if (state.popupParent) {
        if (!state.surface && !createPopupRole(state) && state.popupDone)
            state.popupDone();
        return;
    }
    if (!state.layerSurface)
        createRole(state);
    sendSize(state);
    zwlr_layer_surface_v1_set_anchor(state.layerSurface,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(state.layerSurface, -1);
    sendMargins(state);
    zwlr_layer_surface_v1_set_keyboard_interactivity(state.layerSurface,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    sendInputRegion(state);
    wl_surface_commit(state.surface);
    state.phase = State::Phase::AwaitingConfigure;
    state.placementDue = false;
    state.inputRegionDue = false;
}

bool usable(const State& state) { return state.g && state.g->ready && !state.g->broken; }

// Without a picture shown nothing can be placed wrongly: size, margins and input region go at once.
bool placesAtOnce(const State& state)
{
    return state.drawing < 0 && state.phase != State::Phase::Unmapped && !state.hasBuffer;
}

// A popup takes its parent's; without buffer scales the compositor shows every buffer at scale 1.
int surfaceScale(const State& state)
{
    if (!state.g || state.g->compositorVersion < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        return 1;
    // A popup's own `output` is not set when its role is made, so the parent's decides. An output
    // no longer in the list gives scale 1.
    const State& placed = state.popupParent ? *state.popupParent : state;
    for (const auto& output : state.g->outputs) {
        if (output->output == placed.output)
            return std::max(1, output->scale);
    }
    return 1;
}

}  // namespace

WaylandLayerSurface::WaylandLayerSurface(WaylandDisplay& display, Layer layer, const char* name)
    : state_(std::make_unique<State>())
{
    state_->owner = this;
    state_->g = &display.globals();
    state_->layer = layer;
    state_->name = name;
    // The display holds a bare pointer to the State, so the destructor has to take it out again
    // with forget().
    state_->g->surfaces.push_back(state_.get());
}

// The layer and name passed on are not used for a popup's role. The whole popup takes input, and
// the parent's State is borrowed, not owned.
WaylandLayerSurface::WaylandLayerSurface(WaylandDisplay& display, WaylandLayerSurface& parent, const QRect& frame,
                                         std::function<void()> done)
    : WaylandLayerSurface(display, Layer::Overlay, "nolta-popup")
{
    state_->popupParent = parent.state_.get();
    state_->popupDone = std::move(done);
    state_->frame = frame;
    state_->inputRegion = QRegion(QRect(QPoint(), frame.size()));
}

WaylandLayerSurface::~WaylandLayerSurface()
{
    State& state = *state_;
    if (state.g) {
        destroyRole(state);
        state.g->forget(&state);
        for (WaylandShmBuffer& buffer : state.buffers)
            destroyBuffer(buffer);
        state.g->flush();
    } else {
        // Without the globals no Wayland call is made; just the memory mappings are given back.
        for (WaylandShmBuffer& buffer : state.buffers) {
            if (buffer.data)
                ::munmap(buffer.data, buffer.bytes);
        }
    }
}

void WaylandLayerSurface::setFrame(const QRect& frame)
{
    State& state = *state_;
    if (state.popupParent)
        return;
    const QRect old = state.frame;
    state.frame = frame;
    if (!usable(state) || frame == old)
        return;
    if (!state.layerSurface) {
        // Closed by the compositor while shown: placed anew.
        if (state.shown)
            beginMapping(state);
        return;
    }
    WaylandOutputState* output = state.g->outputAt(frame.center());
    if ((output ? output->output : nullptr) != state.output) {
        // A layer surface stays on the output it was made for.
        destroyRole(state);
        if (state.shown)
            beginMapping(state);
        return;
    }
    // The margins count from where the output is now: it may have moved since the surface was placed on it.
    state.outputFrame = output ? output->frame() : QRect();
    // With a picture shown, the next one, drawn for the new frame by the surface's owner, carries size and
    // margins in its own commit: the old picture at the new margins would lie away from the pointer.
    state.placementDue = true;
    if (placesAtOnce(state)) {
        sendSize(state);
        sendMargins(state);
        state.placementDue = false;
        wl_surface_commit(state.surface);
    }
}

QRect WaylandLayerSurface::frame() const { return state_->frame; }

void WaylandLayerSurface::setInputRegion(const QRegion& region)
{
    State& state = *state_;
    if (region == state.inputRegion)
        return;
    state.inputRegion = region;
    if (!usable(state) || !state.surface)
        return;
    state.inputRegionDue = true;
    // In the coordinates of the new frame while one waits for its picture: then with it. A picture being
    // drawn commits it; otherwise it goes now.
    if (state.placementDue || state.drawing >= 0 || state.phase == State::Phase::Unmapped)
        return;
    sendInputRegion(state);
    state.inputRegionDue = false;
    wl_surface_commit(state.surface);
}

void WaylandLayerSurface::show()
{
    State& state = *state_;
    if (state.shown)
        return;
    state.shown = true;
    if (!usable(state)) {
        // Between connections: a popup's parent is made anew with the next one, so the popup goes at once.
        if (state.popupParent && state.popupDone)
            state.popupDone();
        return;
    }
    if (state.phase == State::Phase::Unmapped)
        beginMapping(state);
    else if (state.phase == State::Phase::Configured && !state.frameCallback && readyToDraw)
        readyToDraw();
}

void WaylandLayerSurface::hide()
{
    State& state = *state_;
    if (!state.shown)
        return;
    state.shown = false;
    state.drawing = -1;
    if (!usable(state) || !state.surface)
        return;
    // Gone with its wl_surface rather than unmapped by a null buffer: KWin shows a layer surface mapped
    // again only when it is a new one, and sway drops the configures of an unmapped one, so that the ack of
    // one already on its way is a protocol error.
    destroyRole(state);
}

bool WaylandLayerSurface::isShown() const { return state_->shown; }

QImage* WaylandLayerSurface::beginDraw()
{
    State& state = *state_;
    // A new place does not wait for the frame the compositor asks for.
    if (!usable(state) || !state.shown || state.phase != State::Phase::Configured
        || (state.frameCallback && !state.placementDue))
        return nullptr;
    if (state.drawing >= 0)
        return &state.buffers[state.drawing].image;
    // The output's pixels: a picture of the frame's size times the output's scale.
    const int scale = surfaceScale(state);
    const QSize pixels = QSize(std::max(1, state.frame.width()), std::max(1, state.frame.height())) * scale;
    for (int i = 0; i < 2; ++i) {
        WaylandShmBuffer& buffer = state.buffers[i];
        if (buffer.busy)
            continue;
        if (buffer.size != pixels) {
            destroyBuffer(buffer);
            if (!createBuffer(state, buffer, pixels))
                return nullptr;
        }
        buffer.image.setDevicePixelRatio(scale);
        buffer.scale = scale;
        state.drawing = i;
        return &buffer.image;
    }
    state.waitingForBuffer = true;
    return nullptr;
}

void WaylandLayerSurface::endDraw(const QRegion& damage)
{
    State& state = *state_;
    if (state.drawing < 0)
        return;
    WaylandShmBuffer& buffer = state.buffers[state.drawing];
    state.drawing = -1;
    if (!usable(state) || !state.surface)
        return;
    // Size, margins, input region and the picture in one commit.
    if (state.placementDue && state.layerSurface) {
        sendSize(state);
        sendMargins(state);
    }
    if (state.inputRegionDue)
        sendInputRegion(state);
    state.placementDue = false;
    state.inputRegionDue = false;
    if (buffer.scale != state.bufferScale && state.g->compositorVersion >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(state.surface, buffer.scale);
        state.bufferScale = buffer.scale;
    }
    wl_surface_attach(state.surface, buffer.buffer, 0, 0);
    const QRegion changed = state.hasBuffer ? damage : QRegion(QRect(QPoint(), buffer.size));
    for (const QRect& rect : changed) {
        if (state.g->compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
            wl_surface_damage_buffer(state.surface, rect.x(), rect.y(), rect.width(), rect.height());
        else
            wl_surface_damage(state.surface, rect.x(), rect.y(), rect.width(), rect.height());
    }
    dropFrameCallback(state);
    state.frameCallback = wl_surface_frame(state.surface);
    wl_callback_add_listener(state.frameCallback, &kFrameListener, &state);
    wl_surface_commit(state.surface);
    buffer.busy = true;
    state.hasBuffer = true;
}

void releaseSurfaceObjects(State& state)
{
    destroyRole(state);
    for (WaylandShmBuffer& buffer : state.buffers)
        destroyBuffer(buffer);
    state.waitingForBuffer = false;
}

void remapSurface(State& state)
{
    if (!state.shown || state.popupParent || !usable(state))
        return;
    beginMapping(state);
    if (state.owner->pictureLost)
        state.owner->pictureLost();
}

}  // namespace nolta
