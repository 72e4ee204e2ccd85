#pragma once

#include <QObject>

#include <memory>

class QWindow;

namespace nolta {

class QtAppEvents;

// Under XWayland a click on a Wayland window never reaches the X server, so a menu's pointer grab cannot
// see it and the menu stays open. While a menu of the process (any QMenu) is shown, an invisible window
// covers all screens: a click beside the menu then lands on an X window, and the menu closes
// as it does on X11, the click with it. Made only under XWayland, whose compositor shows the window's
// transparent pixels as such; on X11 without a compositor it would show black.
class MenuClickCatcher final : public QObject {
public:
    // Follows the menus `menus` tracks; lives no longer than it.
    explicit MenuClickCatcher(QtAppEvents& menus);
    ~MenuClickCatcher() override;

private:
    void menusShown();

    QtAppEvents& menus_;
    std::unique_ptr<QWindow> window_;
};

}  // namespace nolta
