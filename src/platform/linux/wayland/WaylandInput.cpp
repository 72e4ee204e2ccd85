/*
 * Turns reports of pointer and drag events into state that callers poll, and into calls to
 * registered monitors. Pointer reports update the shared position and buttons first and then run
 * the handlers, so a handler that asks for the location sees the new state. Drag reports change
 * state only and call no handler.
 */
#include "platform/linux/wayland/WaylandInput.h"

#include "platform/linux/qt/GlobalCoordinates.h"

namespace nolta {

void WaylandInput::pointerMoved(QPointF globalPosition, bool clickThrough)
{
    position_ = globalPosition;
    // Only bit 0 makes a drag: with just the right button held (2), 2 & 1 is 0 and a plain move
    // goes out.
    deliver((buttons_ & 1u) ? MouseEventKind::LeftMouseDragged : MouseEventKind::MouseMoved, clickThrough);
}

void WaylandInput::pointerLeft(bool clickThrough)
{
    // Over something else now: no position, and the buttons are no longer Nolta's to know.
    position_.reset();
    buttons_ = 0;
    deliver(MouseEventKind::MouseMoved, clickThrough);
}

void WaylandInput::buttonChanged(std::uint32_t button, bool pressed, bool clickThrough)
{
    const std::uint32_t before = buttons_;
    buttons_ = pressed ? (buttons_ | button) : (buttons_ & ~button);
    // A repeated left press leaves the mask unchanged and sends nothing; other buttons only update
    // it.
    if (button == 1u && before != buttons_) {
        deliver(pressed ? MouseEventKind::LeftMouseDown : MouseEventKind::LeftMouseUp, clickThrough);
    }
}

void WaylandInput::dragEntered(QPointF globalPosition, std::vector<std::string> types)
{
    ++dragGeneration_;
    dragTypes_ = std::move(types);
    position_ = globalPosition;
}

void WaylandInput::dragMoved(QPointF globalPosition)
{
    position_ = globalPosition;
}

void WaylandInput::dragLeft()
{
    // The types and generation stay as they were until the next drag enters.
    position_.reset();
}

std::optional<Point> WaylandInput::location() const
{
    if (!position_) {
        return std::nullopt;
    }
    return GlobalCoordinates::fromQt(*position_);
}

std::optional<MonitorToken> WaylandInput::addGlobalMonitor(Handler handler)
{
    // Both kinds share one token counter, so removal needs only the token.
    monitors_.emplace(nextToken_, std::make_pair(true, std::move(handler)));
    return nextToken_++;
}

std::optional<MonitorToken> WaylandInput::addLocalMonitor(Handler handler)
{
    monitors_.emplace(nextToken_, std::make_pair(false, std::move(handler)));
    return nextToken_++;
}

void WaylandInput::removeMonitor(MonitorToken token)
{
    monitors_.erase(token);
}

void WaylandInput::deliver(MouseEventKind kind, bool clickThrough)
{
    // A handler may remove monitors: run copies of those due.
    std::vector<Handler> due;
    for (const auto& [token, monitor] : monitors_) {
        if (monitor.first == clickThrough) {
            due.push_back(monitor.second);
        }
    }
    // A monitor removed by an earlier handler still gets this event.
    for (const Handler& handler : due) {
        handler(kind);
    }
}

}  // namespace nolta
