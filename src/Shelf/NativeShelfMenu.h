#pragma once

#include "ui/MenuPresenter.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>

class QMenu;

namespace nolta {

// A shelf tile's context menu: open, show in the file manager, and remove from the shelf, as a native menu.
class NativeShelfMenu : public QObject {
    Q_OBJECT

public:
    static constexpr const char* openTitle = "Öffnen";
    // "Im Finder zeigen" where the file viewer is the Finder.
    static constexpr const char* revealTitle = "Im Dateimanager zeigen";
    static constexpr const char* removeTitle = "Aus der Ablage entfernen";

    struct Actions {
        std::function<void()> open;
        std::function<void()> reveal;
        std::function<void()> remove;
    };

    // `presenter` shows the menu where Qt's popups cannot; Qt's own popup without one.
    explicit NativeShelfMenu(MenuPresenter presenter = nullptr, QObject* parent = nullptr);
    ~NativeShelfMenu() override;

    // Opens the menu for one tile with its top-left corner at `globalPosition` (logical screen pixels).
    void popup(QPointF globalPosition, Actions actions);

    // The menu as it was last opened, or none (a program without widgets cannot show one).
    QMenu* menu() const { return menu_.get(); }
    // Fills the menu's items for one tile, without showing it.
    void prepare(Actions actions);

private:
    MenuPresenter presenter_;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace nolta
