#pragma once

#include "platform/DragData.h"
#include "platform/EventMonitors.h"
#include "platform/Pointer.h"

#include <QPointF>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nolta {

// What Wayland tells a program of the pointer: its position and buttons only while it is over one of the
// program's surfaces, and drags only while they are over one. Nolta's surfaces report here what they get;
// the three ports read it.
class WaylandInput final : public Pointer, public EventMonitors, public DragData {
public:
    // Qt's global logical coordinates (y down). `clickThrough`: the surface lets clicks through, so the
    // event counts as one sent to another program (global monitors); otherwise local monitors see it.
    void pointerMoved(QPointF globalPosition, bool clickThrough);
    void pointerLeft(bool clickThrough);
    // Bit 0 left, 1 right, 2 middle, as pressedButtons() gives them.
    void buttonChanged(std::uint32_t button, bool pressed, bool clickThrough);
    // A new drag over one of Nolta's surfaces, with the types its source offers.
    void dragEntered(QPointF globalPosition, std::vector<std::string> types);
    void dragMoved(QPointF globalPosition);
    void dragLeft();

    // Pointer
    std::optional<Point> location() const override;
    std::uint32_t pressedButtons() const override { return buttons_; }
    // EventMonitors
    std::optional<MonitorToken> addGlobalMonitor(Handler handler) override;
    std::optional<MonitorToken> addLocalMonitor(Handler handler) override;
    void removeMonitor(MonitorToken token) override;
    // DragData
    long generation() const override { return dragGeneration_; }
    std::vector<std::string> types() const override { return dragTypes_; }

private:
    void deliver(MouseEventKind kind, bool clickThrough);

    std::optional<QPointF> position_;
    std::uint32_t buttons_ = 0;
    long dragGeneration_ = 0;
    std::vector<std::string> dragTypes_;
    MonitorToken nextToken_ = 1;
    std::map<MonitorToken, std::pair<bool, Handler>> monitors_;  // global?, handler
};

}  // namespace nolta
