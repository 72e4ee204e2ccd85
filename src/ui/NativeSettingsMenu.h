#pragma once

#include "ui/OffscreenMenu.h"

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QMenu;
class QPalette;

namespace nolta {

class LoginItems;
class NotchModel;

// The settings menu behind the gear: a native menu with the ring light, launch at login, live activity
// and haptics toggles and the quit item. Check states are read fresh each time it opens.
class NativeSettingsMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")

public:
    static constexpr const char* ringLightTitle = "Ringlicht";
    static constexpr const char* launchAtLoginTitle = "Beim Anmelden öffnen";
    static constexpr const char* liveActivityTitle = "Musik in der Notch anzeigen";
    static constexpr const char* hapticsTitle = "Haptisches Feedback";
    static constexpr const char* quitTitle = "Nolta beenden";

    // `presenter` shows the menu where Qt's popups cannot; Qt's own popup without one.
    NativeSettingsMenu(std::shared_ptr<NotchModel> model, LoginItems* loginItems, MenuPresenter presenter = nullptr,
                       QObject* parent = nullptr);
    ~NativeSettingsMenu() override;

    // Opens the menu with its top-left corner at `globalPosition` (logical screen pixels).
    Q_INVOKABLE void popup(QPointF globalPosition);

    // The menu as it was last opened, or none (a program without widgets cannot show one).
    QMenu* menu() const { return menu_.get(); }
    // Fills the menu's items and check states as they are now, without showing it.
    void prepare();

    // The notch's menus are dark, whatever the desktop's light or dark theme.
    static QPalette darkPalette();

private:
    std::shared_ptr<NotchModel> model_;
    LoginItems* loginItems_;
    MenuPresenter presenter_;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace nolta
