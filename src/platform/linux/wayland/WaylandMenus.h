#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QPointF;

namespace nolta {

class QtAppEvents;
class WaylandPanelFactory;

// Shows the notch's menus as popups of its layer-shell surface, drawn from the menus themselves, one at a
// time; each counts as a menu being tracked while it shows.
class WaylandMenus final : public QObject {
public:
    WaylandMenus(WaylandPanelFactory& panels, QtAppEvents& appEvents);
    ~WaylandMenus() override;

    void popup(QMenu& menu, QPointF globalPosition);

private:
    struct Shown;
    void dismiss();

    WaylandPanelFactory& panels_;
    QtAppEvents& appEvents_;
    std::unique_ptr<Shown> shown_;
};

}  // namespace nolta
