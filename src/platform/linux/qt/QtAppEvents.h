#pragma once

#include "platform/AppEvents.h"

#include <QObject>
#include <QHash>

#include <vector>

class QScreen;

namespace nolta {

// Screen changes (a screen added or removed, a new primary, a new geometry or work area) are one
// screen-parameters notification, delivered once per turn of the event loop. A menu of the process
// (any QMenu) that shows begins tracking; when the last visible one hides, tracking ends.
class QtAppEvents final : public QObject, public AppEvents {
public:
    explicit QtAppEvents(QObject* parent = nullptr);
    ~QtAppEvents() override;

    void onScreenParametersChanged(std::function<void()> handler) override;
    void onMenuDidBeginTracking(std::function<void()> handler) override;
    void onMenuDidEndTracking(std::function<void()> handler) override;

    // Closes every visible menu (each close ends its own tracking).
    void closeMenus();
    // A menu shown and gone where Qt does not show it (a popup surface of the display system's own).
    void menuShown(QObject* menu);
    void menuGone(QObject* menu);
    // A change of the screens that Qt does not see itself (the compositor's outputs on Nolta's own
    // connection), folded with the others of the same turn.
    void screensChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QScreen* screen);
    static void deliver(QObject* context, const std::vector<std::function<void()>>& handlers);

    std::vector<std::function<void()>> screenHandlers_;
    std::vector<std::function<void()>> beginHandlers_;
    std::vector<std::function<void()>> endHandlers_;
    QHash<QObject*, QMetaObject::Connection> visibleMenus_;  // with the watch for their destruction
    bool screenChangePending_ = false;
};

}  // namespace nolta
