/*
 * Owns the notch's windows and models and decides when the sheet opens and closes. Mouse events, a
 * poll timer and the end of menu tracking meet in evaluate, which compares the pointer with the
 * current zone and opens the notch or schedules its closing; notifications pin it open or shut it
 * directly. Delayed steps are held in closeWork_, closedFrameWork_ and pollTimer_, which open and
 * close cancel so that stale ones cannot act on a later state. Model changes come back through
 * observers that register again after each change. Callbacks hold the controller weakly, and
 * create must be followed by start.
 */
#include "Notch/NotchController.h"

#include "Audio/AudioSpectrum.h"
#include "Audio/TapSupervisor.h"
#include "Music/NowPlaying.h"
#include "Music/RelayCommandLine.h"
#include "Notch/NotchMetrics.h"
#include "Notch/NotchOutline.h"
#include "NoltaLog.h"
#include "Shelf/ShelfStore.h"
#include "System/SystemDisplay.h"
#include "platform/AppEvents.h"
#include "platform/CrossProcessNotifications.h"
#include "platform/Settings.h"
#include "platform/DragData.h"
#include "platform/Haptics.h"
#include "platform/LoginItems.h"
#include "platform/Pointer.h"

#include <algorithm>

namespace nolta {

namespace {

// The closed notch with its flares, which the drag sensor covers exactly.
std::vector<ClosedPath> closedNotchShape(Size sensor)
{
    // A size without area gives no path instead of an outline around a degenerate rectangle.
    if (sensor.width <= 0 || sensor.height <= 0) {
        return {};
    }
    return {NotchOutline::in({0, 0, sensor.width, sensor.height}, NotchMetrics::closedTopRadius,
                             NotchMetrics::closedBottomRadius)
                .path()};
}

}  // namespace

// The controller has to be in a shared_ptr before start runs, because start and the callbacks it
// hands out use shared_from_this. That would throw inside the constructor, so the wiring waits for
// start.
std::shared_ptr<NotchController> NotchController::create(const NotchControllerInputs& inputs)
{
    return std::shared_ptr<NotchController>(new NotchController(inputs));
}

NotchController::NotchController(const NotchControllerInputs& inputs)
    : platform_(inputs.platform),
      views_(inputs.views),
      nowPlaying_(std::make_shared<NowPlaying>(
          NowPlayingPlatform{platform_.clock, platform_.mainQueue, platform_.processes, platform_.imageCodec,
                             platform_.coverQueue, platform_.http, platform_.playerArtwork, platform_.settings,
                             platform_.applications, platform_.mediaCommands,
                             RelayCommandLine::inResourceDirectory(platform_.resourceDirectory)})),
      shelf_(std::make_shared<ShelfStore>(
          ShelfPlatform{platform_.mainQueue, platform_.thumbnailer, platform_.shelfFile})),
      camera_(std::make_shared<Camera>(CameraPlatform{platform_.mainQueue, platform_.camera, platform_.cameraQueue})),
      dragGeneration_(platform_.dragData.generation())
{
    spectrum_ = AudioSpectrum::create({platform_.clock, platform_.mainQueue, platform_.audioCapture});
    model_ = std::make_shared<NotchModel>(NotchGeometry{}, nowPlaying_, platform_.settings);
    // Set in a second step because the choice of screen depends on the setting, which is read
    // through the model.
    model_->setGeometry(NotchGeometry::current(platform_.screens, model_->screenSetting()));
    systemDisplay_ = SystemDisplay::create({platform_.mainQueue, platform_.settings, platform_.volumeMonitor,
                                            platform_.backlightMonitor, platform_.powerMonitor});
    model_->setSystemDisplay(systemDisplay_);
    // The supervisor asks this predicate whether live activity is on. It holds the model weakly,
    // and a model that is gone counts as inactive.
    tapSupervisor_ = TapSupervisor::create(platform_.clock, platform_.mainQueue, spectrum_,
                                           [model = std::weak_ptr(model_)] {
                                               auto m = model.lock();
                                               return m && m->liveActivityActive();
                                           });
}

void NotchController::start()
{
    // Windows are built and given their frames before they are shown, so none appears at a default
    // position. The edge light gets a frame but is not shown here; its observer shows it when the
    // ring light is switched on.
    auto self = shared_from_this();

    // The three windows, created once for the whole run.
    panel_ = platform_.panels.makeNotchPanel();
    NotchRootViewInputs rootView{model_, nowPlaying_, &platform_.loginItems};
    rootView.camera = camera_;
    rootView.cameraPrivacySettings = &platform_.cameraPrivacySettings;
    rootView.addToShelf = [weak = std::weak_ptr(shelf_)](const std::vector<std::string>& fileURLs) {
        if (auto shelf = weak.lock()) {
            shelf->add(fileURLs);
        }
    };
    rootView.shelf = shelf_;
    rootView.workspace = &platform_.workspace;
    rootView.spectrum = spectrum_;
    rootView.clock = &platform_.clock;
    rootView.applications = &platform_.applications;
    rootView.musicApplication = &platform_.musicApplication;
    rootView.haptics = &platform_.haptics;
    rootView.screens = &platform_.screens;
    rootView.systemDisplay = systemDisplay_;
    views_.hostRootView(*panel_, rootView);
    sensor_ = platform_.panels.makeSensorPanel(weakly(self, [](NotchController& c) { c.open(); }));
    sensor_->setShape(closedNotchShape);
    edgeLight_ = platform_.panels.makeEdgeLightPanel();
    views_.hostEdgeLightView(*edgeLight_, model_, warmWhite);

    layout();
    sensor_->show();
    panel_->show();

    installMonitors();

    nowPlaying_->start();

    tapSupervisor_->update();
    systemDisplay_->start();
    observeLiveActivity();
    observeRingLight();
    observeScreenSetting();

    registerNotificationObservers();

    performFirstRunSteps();
}

void NotchController::stop()
{
    // The producers stop first, then the call waits for the shelf to be saved before it returns.
    // The monitor tokens are cleared after removal, so a second stop does not remove them twice.
    systemDisplay_->stop();
    tapSupervisor_->stop();
    nowPlaying_->stop();
    camera_->stop();
    shelf_->waitUntilSaved();
    for (auto token : monitors_) {
        platform_.eventMonitors.removeMonitor(token);
    }
    monitors_.clear();
}

void NotchController::registerNotificationObservers()
{
    auto self = shared_from_this();
    auto& events = platform_.appEvents;
    events.onScreenParametersChanged(weakly(self, [](NotchController& c) { c.layout(); }));
    // While a menu is open the pointer may leave the sheet without closing it. When tracking ends,
    // the evaluation runs at once, so the notch can close even if the mouse never moves again.
    events.onMenuDidBeginTracking(weakly(self, [](NotchController& c) { c.menuTracking_ = true; }));
    events.onMenuDidEndTracking(weakly(self, [](NotchController& c) {
        c.menuTracking_ = false;
        c.evaluate(MouseEventKind::MouseMoved);
    }));

    // In a burst, the last of open and close says whether the notch is to be open and pinned; the ring
    // light's toggles cancel out in pairs.
    auto& notifications = platform_.notifications;
    const NotificationFolding pinning{"pin"};
    notifications.observe(openNotification, weakly(self, [](NotchController& c) {
        c.pinned_ = true;
        c.open();
    }), pinning);
    // The pin is cleared as well as the sheet closed: evaluate returns early while pinned_ is set,
    // so hovering could no longer open the notch.
    notifications.observe(closeNotification, weakly(self, [](NotchController& c) {
        c.pinned_ = false;
        c.close();
    }), pinning);
    notifications.observe(ringLightNotification, weakly(self, [](NotchController& c) {
        c.model_->setRingLightOn(!c.model_->ringLightOn());
    }), {"", true});
    // The new state follows from whether the sheet is open, not from the pin. A sheet opened by
    // hovering is therefore closed by the first toggle, and a closed one opens pinned.
    notifications.observe(toggleNotification, weakly(self, [](NotchController& c) {
        c.pinned_ = !c.model_->isOpen();
        if (c.pinned_) {
            c.open();
        } else {
            c.close();
        }
    }), {"", true});
}

void NotchController::performFirstRunSteps()
{
    auto& settings = platform_.settings;
    if (!settings.boolValue(NotchModel::autostartConfiguredKey)) {
        // A failed registration stays unrecorded, so the next start tries again.
        if (platform_.loginItems.registerApp()) {
            settings.setValue(NotchModel::autostartConfiguredKey, true);
        }
    }
    if (!settings.boolValue(NotchModel::welcomedKey)) {
        // Written before the delayed open: a program that ends within 0.6 s never shows the welcome.
        settings.setValue(NotchModel::welcomedKey, true);
        auto self = shared_from_this();
        auto& queue = platform_.mainQueue;
        // welcomeHolding_ keeps the sheet open although the pointer is probably elsewhere. After
        // the second delay the hold is dropped and an evaluation closes the sheet normally, unless
        // the pointer has moved into it. Calling close in between ends the hold early.
        queue.postAfter(welcomeOpenDelay, weakly(self, [&queue](NotchController& c) {
            c.welcomeHolding_ = true;
            c.open();
            queue.postAfter(welcomeEvaluateDelay, weakly(c.shared_from_this(), [](NotchController& c2) {
                c2.welcomeHolding_ = false;
                c2.evaluate(MouseEventKind::MouseMoved);
            }));
        }));
    }
}

// Windows

Rect NotchController::sensorFrame() const
{
    // The y axis points up, so the top edge is maxY. On a 1440 by 900 screen at the origin, a
    // sensor 200 wide and 32 high starts at x 620 and y 868, centred and flush with the top.
    const Rect& screen = model_->geometry().screenFrame;
    const Size closed = model_->closedSize();
    const double width = NotchMetrics::sensorWidth(closed.width);
    return {screen.midX() - width / 2, screen.maxY() - closed.height, width, closed.height};
}

Rect NotchController::openPanelFrame() const
{
    const NotchGeometry& geometry = model_->geometry();
    const Rect& screen = geometry.screenFrame;
    const double height = NotchMetrics::panelHeight(geometry.notchSize.height);
    const double width = NotchMetrics::panelWidth;
    return {screen.midX() - width / 2, screen.maxY() - height, width, height};
}

// The panel keeps its full frame while closedFrameWork_ is pending, so the closing animation is
// not cut off. Callers that want the small frame must reset that item first.
void NotchController::placeNotchPanel()
{
    const bool full = model_->isOpen() || closedFrameWork_;
    panel_->setFrame(full ? openPanelFrame() : closedPanelFrame(), true);
    watchPointer();
}

// Reads isOpen to choose the zone, so it has to run after the model's state has changed.
void NotchController::watchPointer()
{
    panel_->setPointerArea(model_->isOpen() ? openHitRect() : closedHoverZone());
}

// Brings the windows in line with the chosen screen, and can be repeated without harm when nothing
// has changed. With no screen the geometry falls back to its default value.
void NotchController::layout()
{
    const auto screen = NotchGeometry::chosenScreen(platform_.screens, model_->screenSetting());
    const NotchGeometry geometry = screen ? NotchGeometry::on(*screen) : NotchGeometry{};
    // Compared before setGeometry overwrites the old value. Changes that leave the geometry equal
    // keep an open sheet open.
    if (geometry != model_->geometry()) {
        // The opened sheet does not travel with its screen: it closes, and the closed notch moves at once.
        if (model_->isOpen()) {
            pinned_ = false;
            close();
        }
        // The close just above has scheduled this item itself. Left in place, it would make
        // placeNotchPanel use the full frame on the new screen until the delay ran out.
        if (closedFrameWork_) {
            closedFrameWork_->cancel();
            closedFrameWork_.reset();
        }
    }
    model_->setGeometry(geometry);
    panel_->setLargestFrame(openPanelFrame());
    placeNotchPanel();
    edgeLight_->setFrame(model_->geometry().screenFrame, true);
    sensor_->setFrame(sensorFrame(), false);

    const std::string place = screen ? NotchGeometry::label(*screen) : std::string("keiner");
    // Layout also runs for changes that do not move the notch, so a line is logged only when the
    // label or the frame differs from the last one logged.
    if (place != loggedScreen_ || geometry.screenFrame != loggedFrame_) {
        loggedScreen_ = place;
        loggedFrame_ = geometry.screenFrame;
        NoltaLog::write(std::string(screenLogPrefix) + place);
    }
}

void NotchController::observeScreenSetting()
{
    auto self = shared_from_this();
    // The first lambda only reads the setting, which is what subscribes to it. The handler posts
    // to the main queue, so the layout runs outside the change itself, and then registers again
    // for the next change.
    withObservationTracking([this] { (void)model_->screenSetting(); },
                            [weak = std::weak_ptr(self), &queue = platform_.mainQueue] {
                                queue.post([weak] {
                                    if (auto c = weak.lock()) {
                                        c->layout();
                                        c->observeScreenSetting();
                                    }
                                });
                            });
}

void NotchController::observeLiveActivity()
{
    auto self = shared_from_this();
    // Tracks the closed size, since the sensor and the small panel are both derived from it.
    withObservationTracking([this] { (void)model_->closedSize(); },
                            [weak = std::weak_ptr(self), &queue = platform_.mainQueue] {
                                queue.post([weak] {
                                    auto c = weak.lock();
                                    if (!c) {
                                        return;
                                    }
                                    c->sensor_->setFrame(c->sensorFrame(), false);
                                    // An open sheet keeps its full frame, and during closing the
                                    // pending closedFrameWork_ will place the panel with the new
                                    // size anyway.
                                    if (!c->model_->isOpen() && !c->closedFrameWork_) {
                                        c->placeNotchPanel();
                                    }
                                    c->tapSupervisor_->update();
                                    c->observeLiveActivity();
                                });
                            });
}

void NotchController::observeRingLight()
{
    auto self = shared_from_this();
    // Turning the light on shows the window immediately, while turning it off waits for the fade.
    // The delayed check reads the model again, so switching back on within the delay leaves the
    // window up.
    withObservationTracking([this] { (void)model_->ringLightOn(); },
                            [weak = std::weak_ptr(self), &queue = platform_.mainQueue] {
                                queue.post([weak, &queue] {
                                    auto c = weak.lock();
                                    if (!c) {
                                        return;
                                    }
                                    if (c->model_->ringLightOn()) {
                                        c->edgeLight_->show();
                                    } else {
                                        // The view animates the fade meanwhile; the window goes only if still off.
                                        queue.postAfter(edgeLightRemovalDelay, weakly(c, [](NotchController& c2) {
                                            if (!c2.model_->ringLightOn()) {
                                                c2.edgeLight_->hide();
                                            }
                                        }));
                                    }
                                    c->observeRingLight();
                                });
                            });
}

// Open and close

Rect NotchController::closedHoverZone() const
{
    // The zone reaches hoverDepth below the closed notch and aboveTopEdge beyond the screen's top,
    // so a pointer pushed against the upper edge still counts as inside. Depth is measured down
    // from maxY, which is why the extra part is added to the height only.
    const Rect& screen = model_->geometry().screenFrame;
    const Size closed = model_->closedSize();
    const double width = NotchMetrics::hoverWidth(closed.width);
    const double depth = closed.height + NotchMetrics::hoverDepth;
    return {screen.midX() - width / 2, screen.maxY() - depth, width, depth + NotchMetrics::aboveTopEdge};
}

Rect NotchController::openHitRect() const
{
    // Serves three purposes that must agree: the panel's pointer area, whether a press began
    // inside, and whether the pointer has left the open sheet.
    const Rect& screen = model_->geometry().screenFrame;
    const double depth = NotchMetrics::openHitHeight(model_->geometry().notchSize.height);
    const double width = NotchMetrics::openHitWidth;
    return {screen.midX() - width / 2, screen.maxY() - depth, width, depth + NotchMetrics::aboveTopEdge};
}

void NotchController::installMonitors()
{
    auto self = shared_from_this();
    auto handler = weakly(self, [](NotchController& c, MouseEventKind kind) { c.evaluate(kind); });
    // Either monitor may be refused, in which case the other still works. Both feed the same
    // handler, and the tokens are kept for stop to remove.
    if (auto token = platform_.eventMonitors.addGlobalMonitor(handler)) {
        monitors_.push_back(*token);
    }
    if (auto token = platform_.eventMonitors.addLocalMonitor(handler)) {
        monitors_.push_back(*token);
    }
}

void NotchController::evaluate(MouseEventKind kind)
{
    // No location: the pointer is over something the display system does not see, outside every zone.
    const std::optional<Point> p = platform_.pointer.location();
    const auto inside = [&p](const Rect& zone) { return p && zone.contains(*p); };

    // Updated even while pinned, so the press state is right when the pin is released.
    if (kind == MouseEventKind::LeftMouseUp) {
        pressBeganInside_ = false;
    } else if (kind == MouseEventKind::LeftMouseDown) {
        pressBeganInside_ = model_->isOpen() && inside(openHitRect());
        dragGeneration_ = platform_.dragData.generation();
    }

    auto cancelClose = [this] {
        if (closeWork_) {
            closeWork_->cancel();
            closeWork_.reset();
        }
    };

    if (pinned_) {
        cancelClose();
        return;
    }

    if (!model_->isOpen()) {
        if (!inside(closedHoverZone())) {
            return;
        }
        if (kind == MouseEventKind::MouseMoved) {
            open();
        } else if (kind == MouseEventKind::LeftMouseDragged) {
            const auto& drag = platform_.dragData;
            // If the generation was 7 at the press and is still 7, this is an ordinary drag such
            // as selecting text, and old file data left from an earlier drag must not open the
            // notch. A different number means new drag data, whose types are then checked for a
            // file URL.
            if (drag.generation() == dragGeneration_) {
                return;  // no new drag since the last press
            }
            const auto types = drag.types();
            if (std::find(types.begin(), types.end(), DragData::fileURLType) != types.end()) {
                open();
            }
        }
        return;  // a click alone never opens the notch
    }

    // Bit 0 is the left button: a mask of 3 counts as held, 2 does not. Asking for the live state
    // as well means a missed release cannot keep the sheet open for good.
    const bool held = pressBeganInside_ && (platform_.pointer.pressedButtons() & 1u);
    // Closing needs all five conditions at once. When one of them changes without a mouse event,
    // as when a drop target is left, the next poll notices it.
    if (!inside(openHitRect()) && !held && !menuTracking_ && !model_->isDropTargeted() && !welcomeHolding_) {
        scheduleClose();
        return;
    }
    cancelClose();
}

// Safe to call repeatedly. A pending close is cancelled even when the sheet is already open, so a
// request to open always wins over an earlier scheduled closing.
void NotchController::open()
{
    if (closeWork_) {
        closeWork_->cancel();
        closeWork_.reset();
    }
    if (model_->isOpen()) {
        return;
    }
    // Without this, closing, reopening and closing again quickly would let the first item fire
    // during the second animation, shrinking the panel too early and dropping the handle of the
    // newer item.
    if (closedFrameWork_) {
        closedFrameWork_->cancel();
        closedFrameWork_.reset();
    }
    // Full size and taking clicks before the model changes, so the opening sheet has room and takes clicks.
    panel_->setFrame(openPanelFrame(), true);
    panel_->setInputTransparent(false);
    systemDisplay_->setNotchOpen(true);
    model_->setIsOpen(true);
    watchPointer();
    // The opened sheet shows the mirror; a glance shorter than the delay never switches the camera on.
    camera_->start(Camera::mirrorStartDelay);
    if (model_->hapticsEnabled()) {
        platform_.haptics.playAlignment();
    }
    if (pollTimer_) {
        pollTimer_->invalidate();
    }
    // Polls only while the sheet is open, so a pointer that leaves without a delivered event is
    // still noticed. The old timer is invalidated above so that two never run side by side.
    pollTimer_ = platform_.mainQueue.scheduleRepeating(
        pollInterval, weakly(shared_from_this(), [](NotchController& c) { c.evaluate(MouseEventKind::MouseMoved); }));
}

void NotchController::close()
{
    welcomeHolding_ = false;
    // Cancelled, not only dropped: when the close notification comes first, a notch reopened within the
    // delay would otherwise be shut under the pointer by the stale item.
    if (closeWork_) {
        closeWork_->cancel();
        closeWork_.reset();
    }
    if (pollTimer_) {
        pollTimer_->invalidate();
        pollTimer_.reset();
    }
    // The steps above also run for a notch that is already closed; only the transition itself is
    // guarded, so the camera and the panel are not touched twice.
    if (model_->isOpen()) {
        model_->setIsOpen(false);
        systemDisplay_->setNotchOpen(false);
        // A leftover drop target would count as a reason to stay open and hold the next sheet
        // after the pointer has gone.
        model_->setIsDropTargeted(false);
        camera_->stop();  // with the mirror gone, the camera's light goes off
        panel_->setInputTransparent(true);
        watchPointer();
        closedFrameWork_ = platform_.mainQueue.postAfter(closedFrameDelay,
                                                         weakly(shared_from_this(), [](NotchController& c) {
                                                             // Reset before placing, because placeNotchPanel
                                                             // picks the full frame as long as this handle is
                                                             // set.
                                                             c.closedFrameWork_.reset();
                                                             c.placeNotchPanel();
                                                         }));
    }
}

void NotchController::scheduleClose()
{
    if (closeWork_) {
        return;  // a pending close is never postponed
    }
    // The delayed item closes without looking at the pointer again. It relies on evaluate
    // cancelling it when the pointer comes back, and on close clearing the handle so that a later
    // closing can be scheduled.
    closeWork_ = platform_.mainQueue.postAfter(closeDelay, weakly(shared_from_this(), [](NotchController& c) { c.close(); }));
}

}  // namespace nolta
