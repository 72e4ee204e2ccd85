#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QWindow;

namespace nolta {

// Under XWayland a click on a Wayland window never reaches the X server, so a menu's pointer grab cannot
// see it and the menu stays open. While a menu of the process (any QMenu) is shown, an invisible window
// covers all screens: a click beside the menu then lands on an X window, and the menu closes
// as it does on X11, the click with it. Made only under XWayland, whose compositor shows the window's
// transparent pixels as such; on X11 without a compositor it would show black.
class MenuClickCatcher final : public QObject {
public:
    MenuClickCatcher();
    ~MenuClickCatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void menuShown(QObject* menu);
    void menuHidden(QObject* menu);
    void closeMenus();

    std::unique_ptr<QWindow> window_;
    struct Shown {
        QObject* menu;
        QMetaObject::Connection destroyed;  // a menu deleted while shown sends no hide event
    };
    std::vector<Shown> shownMenus_;
};

}  // namespace nolta
