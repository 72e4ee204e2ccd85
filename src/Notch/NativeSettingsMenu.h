#pragma once

#include "ui/MenuPresenter.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QActionGroup;
class QMenu;

namespace nolta {

class Haptics;
class LoginItems;
class NotchModel;
class SystemDisplay;
class Screens;

// The settings menu behind the gear: a native menu with the ring light, launch at login, live activity
// and haptics toggles, the screen submenu and the quit item. Check states and the screens are read fresh each
// time it opens; the haptics toggle shows only where `haptics` has a device (its setting stays stored either
// way), the screen submenu only with `screens`.
class NativeSettingsMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")

public:
    static constexpr const char* ringLightTitle = "Ringlicht";
    static constexpr const char* launchAtLoginTitle = "Beim Anmelden öffnen";
    static constexpr const char* liveActivityTitle = "Musik in der Notch anzeigen";
    static constexpr const char* volumeTitle = "Lautstärke zeigen";
    static constexpr const char* brightnessTitle = "Helligkeit zeigen";
    static constexpr const char* powerTitle = "Strom zeigen";
    static constexpr const char* hapticsTitle = "Haptisches Feedback";
    static constexpr const char* quitTitle = "Nolta beenden";

    // `presenter` shows the menu where Qt's popups cannot; Qt's own popup without one.
    NativeSettingsMenu(std::shared_ptr<NotchModel> model, LoginItems* loginItems, const Haptics* haptics = nullptr,
                       const Screens* screens = nullptr, MenuPresenter presenter = nullptr, QObject* parent = nullptr);
    ~NativeSettingsMenu() override;

    // Opens the menu below the gear, its top-left corner at `below` or as far left of it as `place` says
    // (logical screen pixels).
    Q_INVOKABLE void popup(QPointF below, qreal sheetRight);

    // Where a menu of `size` opens: at `below`, moved left so that it ends by `sheetRight` when that leaves
    // it on `screen`, and in any case so that it ends by the screen's right edge.
    static QPoint place(QPoint below, QSize size, int sheetRight, const QRect& screen);

    // The menu as it was last opened, or none (a program without widgets cannot show one).
    QMenu* menu() const { return menu_.get(); }
    // Its screen submenu as it was last filled, or none.
    QMenu* screenMenu() const { return screenMenu_.get(); }
    // Fills the menu's items and check states as they are now, without showing it.
    void prepare();
    // With a display, the menu switches its volume, brightness and power activities after the live activity.
    void setSystemDisplay(std::shared_ptr<SystemDisplay> display) { systemDisplay_ = std::move(display); }

private:
    void addScreenMenu();

    std::shared_ptr<NotchModel> model_;
    LoginItems* loginItems_;
    const Haptics* haptics_;
    const Screens* screens_;
    MenuPresenter presenter_;
    std::shared_ptr<SystemDisplay> systemDisplay_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QMenu> screenMenu_;  // filled anew with the menu, never a child of it: clearing keeps it
    QActionGroup* screenChoices_ = nullptr;  // the submenu's
};

}  // namespace nolta
