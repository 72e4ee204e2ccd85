#pragma once

#include "Mirror/Camera.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchViews.h"
#include "base/Clock.h"
#include "base/Geometry.h"
#include "base/MainQueue.h"
#include "platform/EventMonitors.h"
#include "platform/NotchPlatform.h"
#include "platform/Panel.h"

#include <memory>
#include <string>
#include <vector>

namespace nolta {

class ShelfStore;

// What the composition root hands the controller: the platform's services and the host of the views.
struct NotchControllerInputs {
    NotchPlatform platform;
    NotchViews& views;
};

// Owns every long-lived object of the program and runs the notch's open/close behaviour.
class AudioSpectrum;
class SystemDisplay;
class TapSupervisor;

class NotchController : public std::enable_shared_from_this<NotchController> {
public:
    static constexpr const char* openNotification = "de.vexa.nolta.open";
    static constexpr const char* closeNotification = "de.vexa.nolta.close";
    static constexpr const char* ringLightNotification = "de.vexa.nolta.ringlight";
    // Opens a closed notch pinned, as the open notification does, and closes an open one, as the close one does.
    static constexpr const char* toggleNotification = "de.vexa.nolta.toggle";
    static constexpr double closeDelay = 0.2;
    static constexpr double pollInterval = 0.2;
    static constexpr double welcomeOpenDelay = 0.6;
    static constexpr double welcomeEvaluateDelay = 2.2;
    static constexpr double edgeLightRemovalDelay = 0.7;
    // How long after closing the notch window keeps its full size: the closing sheet has come to rest by then.
    static constexpr double closedFrameDelay = 0.7;
    static constexpr Color warmWhite{1.0, 0.96, 0.9, 1.0};
    // The log's line for the screen the notch is on, followed by the screen's label.
    static constexpr const char* screenLogPrefix = "Bildschirm der Notch: ";

    // Construction shows nothing and starts nothing.
    static std::shared_ptr<NotchController> create(const NotchControllerInputs& inputs);

    void start();  // once
    void stop();   // once, at termination

    // Places the three windows on the chosen screen; a notch open on another screen closes first.
    void layout();
    void installMonitors();
    // Decides, for one pointer event, whether the notch opens, stays open or closes.
    void evaluate(MouseEventKind kind);
    void open();
    void close();
    void scheduleClose();

    Rect openHitRect() const;
    Rect closedHoverZone() const;
    // The sensor window's frame over the closed notch, flares included.
    Rect sensorFrame() const;
    // The notch window's frame while the notch is open or closing: the opened sheet and its shadow's band.
    Rect openPanelFrame() const;
    // While closed the notch window is only as large as the closed notch it shows, so that no display
    // system needs the window's input shape to let the clicks beside it through.
    Rect closedPanelFrame() const { return sensorFrame(); }

    const std::shared_ptr<NotchModel>& model() const { return model_; }
    const std::shared_ptr<NowPlaying>& nowPlaying() const { return nowPlaying_; }
    const std::shared_ptr<ShelfStore>& shelf() const { return shelf_; }
    const std::shared_ptr<Camera>& camera() const { return camera_; }
    const std::shared_ptr<AudioSpectrum>& spectrum() const { return spectrum_; }
    const std::shared_ptr<TapSupervisor>& tapSupervisor() const { return tapSupervisor_; }
    const std::shared_ptr<SystemDisplay>& systemDisplay() const { return systemDisplay_; }
    bool isPinned() const { return pinned_; }
    bool isMenuTracking() const { return menuTracking_; }
    bool hasPendingClose() const { return closeWork_ != nullptr; }
    bool isPolling() const { return pollTimer_ != nullptr; }
    bool hasPendingFrameShrink() const { return closedFrameWork_ != nullptr; }

private:
    explicit NotchController(const NotchControllerInputs& inputs);

    void observeLiveActivity();
    void observeRingLight();
    void observeScreenSetting();
    void registerNotificationObservers();
    void performFirstRunSteps();
    void placeNotchPanel();
    // The hover zone while closed, the hit rect while open.
    void watchPointer();

    NotchPlatform platform_;
    NotchViews& views_;

    std::shared_ptr<NowPlaying> nowPlaying_;
    std::shared_ptr<ShelfStore> shelf_;
    std::shared_ptr<Camera> camera_;
    std::shared_ptr<AudioSpectrum> spectrum_;
    std::shared_ptr<NotchModel> model_;
    std::shared_ptr<TapSupervisor> tapSupervisor_;  // runs the tap while the live activity shows
    std::shared_ptr<SystemDisplay> systemDisplay_;
    std::unique_ptr<Panel> panel_;
    std::unique_ptr<Panel> sensor_;
    std::unique_ptr<Panel> edgeLight_;
    std::vector<MonitorToken> monitors_;
    std::shared_ptr<WorkItem> closeWork_;
    std::shared_ptr<RepeatingTimer> pollTimer_;
    // Shrinks the notch window to the closed notch once the closing sheet has settled.
    std::shared_ptr<WorkItem> closedFrameWork_;
    bool pressBeganInside_ = false;
    bool menuTracking_ = false;
    bool pinned_ = false;
    long dragGeneration_ = 0;
    // The welcome holds the notch open until its own check; the poll would otherwise close it at once.
    bool welcomeHolding_ = false;
    // What the log last said about the screen, so that it speaks only of changes.
    std::string loggedScreen_;
    Rect loggedFrame_;
};

}  // namespace nolta
