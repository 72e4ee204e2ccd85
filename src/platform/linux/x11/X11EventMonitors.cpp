#include "platform/linux/x11/X11EventMonitors.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/x11/X11EventConnection.h"
#include "platform/linux/x11/X11Pointer.h"

#include <xcb/xinput.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <cmath>

namespace nolta {

namespace {

constexpr std::uint32_t primaryButton = 1;
constexpr std::uint32_t firstWheelButton = 4;

}  // namespace

X11EventMonitors::X11EventMonitors(X11EventConnection* connection, X11Pointer& pointer)
    : connection_(connection), pointer_(pointer)
{
    if (connection_) {
        connection_->addListener({[this](const xcb_generic_event_t& e) { onEvent(e); }, [this] { deliverPending(); }});
    }
}

X11EventMonitors::~X11EventMonitors()
{
    if (!local_.empty()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

std::optional<MonitorToken> X11EventMonitors::addGlobalMonitor(Handler handler)
{
    if (!connection_ || !connection_->hasXInput2() || !handler) {
        return std::nullopt;
    }
    const MonitorToken token = nextToken_++;
    global_[token] = std::move(handler);
    selectRawEvents(true);
    return token;
}

std::optional<MonitorToken> X11EventMonitors::addLocalMonitor(Handler handler)
{
    auto* app = QCoreApplication::instance();
    if (!app || !handler) {
        return std::nullopt;
    }
    if (local_.empty()) {
        app->installEventFilter(this);
    }
    const MonitorToken token = nextToken_++;
    local_[token] = std::move(handler);
    return token;
}

void X11EventMonitors::removeMonitor(MonitorToken token)
{
    if (global_.erase(token) && global_.empty()) {
        selectRawEvents(false);  // no monitor left: let the server stop sending
        pending_.clear();
    }
    if (local_.erase(token) && local_.empty()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void X11EventMonitors::selectRawEvents(bool on)
{
    if (on == rawSelected_) {
        return;
    }
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                on ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
                                   | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE)
                   : 0u};
    xcb_input_xi_select_events(connection_->connection(), connection_->root(), 1, &selection.head);
    xcb_flush(connection_->connection());
    rawSelected_ = on;
}

void X11EventMonitors::onEvent(const xcb_generic_event_t& event)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) {
        // Something else happened in between (a selection change, say): what came before is delivered
        // first, so the order of events is kept.
        deliverPending();
        return;
    }
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != connection_->xinputOpcode() || global_.empty()) {
        return;
    }
    switch (generic.event_type) {
    case XCB_INPUT_RAW_MOTION:
        if (primaryDown_) {
            queue(MouseEventKind::LeftMouseDragged);
        } else if (otherButtonsDown_ == 0) {
            queue(MouseEventKind::MouseMoved);
        }
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        const bool press = generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        if (raw.detail == primaryButton) {
            primaryDown_ = press;
            // A click on Nolta's own windows belongs to the local monitors, which know where it happened;
            // read later, the pointer may already be elsewhere.
            if (raw.time != (press ? localPressTime_ : localReleaseTime_)) {
                queue(press ? MouseEventKind::LeftMouseDown : MouseEventKind::LeftMouseUp);
            }
        } else if (raw.detail < firstWheelButton) {
            otherButtonsDown_ = std::max(0, otherButtonsDown_ + (press ? 1 : -1));
        }
        break;
    }
    default:
        break;
    }
}

void X11EventMonitors::queue(MouseEventKind kind)
{
    const bool isMove = kind == MouseEventKind::MouseMoved || kind == MouseEventKind::LeftMouseDragged;
    if (isMove && !pending_.empty() && pending_.back() == kind) {
        return;  // the pointer is read once for the whole batch: one move says all
    }
    pending_.push_back(kind);
}

void X11EventMonitors::deliverPending()
{
    if (pending_.empty()) {
        return;
    }
    auto kinds = std::move(pending_);
    pending_.clear();
    pointer_.holdSnapshot();
    for (MouseEventKind kind : kinds) {
        // A handler may remove monitors; iterate over a copy.
        auto handlers = global_;
        for (auto& [token, handler] : handlers) {
            handler(kind);
        }
    }
    pointer_.releaseSnapshot();
}

void X11EventMonitors::deliverLocal(MouseEventKind kind, QPointF globalPosition, Qt::MouseButtons buttons)
{
    deliverLocal(kind, globalPosition, (buttons & Qt::LeftButton ? 1u : 0u) | (buttons & Qt::RightButton ? 2u : 0u)
                                           | (buttons & Qt::MiddleButton ? 4u : 0u));
}

void X11EventMonitors::deliverLocal(MouseEventKind kind, QPointF globalPosition, std::uint32_t buttons)
{
    // The event knows where it happened: no round trip needed.
    X11Pointer::State state;
    state.location = GlobalCoordinates::fromQt(globalPosition);
    state.buttons = buttons;
    deliverLocal(kind, state);
}

void X11EventMonitors::deliverLocal(MouseEventKind kind, const X11Pointer::State& state)
{
    pointer_.holdSnapshot(state);
    auto handlers = local_;
    for (auto& [token, handler] : handlers) {
        handler(kind);
    }
    pointer_.releaseSnapshot();
}

bool X11EventMonitors::eventFilter(QObject* watched, QEvent* event)
{
    // Only the windows themselves: Qt Quick passes the same event on to its items afterwards.
    if (!watched->isWindowType()) {
        return false;
    }
    const auto type = event->type();
    if (type == QEvent::Enter) {
        // A window that starts or stops letting clicks through makes the pointer enter what lies below
        // without moving; that is no move.
        const auto& enter = *static_cast<QEnterEvent*>(event);
        const Point at = GlobalCoordinates::fromQt(enter.globalPosition());
        const auto last = pointer_.lastReported();
        if (!last || std::abs(last->x - at.x) >= 1 || std::abs(last->y - at.y) >= 1) {
            // Qt knows only of presses in its own windows; a drag that began elsewhere is the server's to tell.
            const std::uint32_t buttons = pointer_.query().buttons;
            deliverLocal(buttons & 1u ? MouseEventKind::LeftMouseDragged : MouseEventKind::MouseMoved,
                         enter.globalPosition(), buttons);
        }
        return false;
    }
    if (type == QEvent::Leave) {
        // Under XWayland nothing else tells that the pointer went on to a Wayland window: there the server
        // keeps the last position, in no window. A window that shrank away from a resting pointer is no move.
        const auto last = pointer_.lastReported();
        const X11Pointer::State state = pointer_.query();
        if (!state.location || !last || std::abs(last->x - state.location->x) >= 1
            || std::abs(last->y - state.location->y) >= 1) {
            deliverLocal(state.buttons & 1u ? MouseEventKind::LeftMouseDragged : MouseEventKind::MouseMoved, state);
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove) {
        return false;
    }
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    const QPointF at = mouse.globalPosition();
    if (type == QEvent::MouseButtonPress && mouse.button() == Qt::LeftButton) {
        localPressTime_ = std::uint32_t(mouse.timestamp());
        deliverLocal(MouseEventKind::LeftMouseDown, at, mouse.buttons());
    } else if (type == QEvent::MouseButtonRelease && mouse.button() == Qt::LeftButton) {
        localReleaseTime_ = std::uint32_t(mouse.timestamp());
        deliverLocal(MouseEventKind::LeftMouseUp, at, mouse.buttons());
    } else if (type == QEvent::MouseMove && (mouse.buttons() & Qt::LeftButton)) {
        deliverLocal(MouseEventKind::LeftMouseDragged, at, mouse.buttons());
    } else if (type == QEvent::MouseMove && mouse.buttons() == Qt::NoButton) {
        deliverLocal(MouseEventKind::MouseMoved, at, mouse.buttons());
    }
    return false;  // never consumed
}

}  // namespace nolta
