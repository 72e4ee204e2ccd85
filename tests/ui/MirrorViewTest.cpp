/*
 * Tests the round camera mirror in the opened notch: its overlays, the permission button, the
 * picture and the ring light's bulb and rim. Each test hands a fake or frame-producing device to
 * show(), which builds a real Camera and the root view around it. Camera work then moves only when
 * runCamera() empties the camera queue and after it the main queue, and animations move through
 * the fixture's driver or settle(). Looks are checked against the style's own values and against
 * pixels of a grabbed window, addressed from the mirror's centre.
 */
#include "FrameProducingCamera.h"
#include "Mirror/Camera.h"
#include "Notch/Views.h"
#include "StyleValue.h"
#include "ViewFixture.h"
#include "base/Spring.h"
#include "base/TimingCurve.h"
#include "support/FakeCameraDevice.h"
#include "support/ManualTaskQueue.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QVideoSink>

#include <cmath>

using namespace nolta;
using namespace nolta::testing;

namespace {

// The opened notch with its mirror, on a real camera session whose device is `device`.
struct MirrorViewTest : ViewFixture {
    // Shared with the Camera, but run by the test alone: after camera->start() or stop(), call
    // runCamera() before looking at the result.
    std::shared_ptr<ManualTaskQueue> cameraQueue = std::make_shared<ManualTaskQueue>();
    FakeCameraPrivacySettings privacySettings;
    std::shared_ptr<Camera> camera;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    // Read through the base class's engine, which exists before these members do. r is computed
    // from diameter, so it has to stay declared after it.
    double diameter = style("MirrorStyle.diameter");
    double r = diameter / 2;

    double style(const char* expression) { return styleValue(engine, expression); }

    // Call this first in a test: until then root, window and camera are null and item() would
    // dereference a null root. On return the notch is open and its opening animation has finished.
    void show(std::shared_ptr<CameraDevice> device)
    {
        camera = std::make_shared<Camera>(CameraPlatform{queue, std::move(device), cameraQueue});
        window = makeWindow((1920 - 884) / 2, 0, 884, 222);
        NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
        inputs.camera = camera;
        inputs.cameraPrivacySettings = &privacySettings;
        root = createNotchRootView(engine, inputs, window->contentItem());
        ASSERT_NE(root, nullptr);
        model->setIsOpen(true);
        settle(root);
    }

    void TearDown() override
    {
        // The view goes before the window it is shown in. The camera is stopped last, and its
        // queue is emptied so that no task is left over when the camera is released. A test that
        // never called show() has no camera to stop.
        delete root;
        window.reset();
        if (camera) {
            camera->stop();
            cameraQueue->runAll();
            camera.reset();
        }
        ViewFixture::TearDown();
    }

    // The camera's own queue and then the main queue, as the threads would run them.
    void runCamera()
    {
        // The order matters: what the camera queue hands to the main queue is picked up by the
        // next line in the same call. The event pass then delivers queued calls, such as the one
        // with which FrameProducingCamera starts or stops its timer.
        cameraQueue->runAll();
        queue.runPending();
        QCoreApplication::processEvents();
    }

    QQuickItem* item(const char* name) const { return root->findChild<QQuickItem*>(QLatin1String(name)); }
    QQuickItem* mirror() const { return item("mirror"); }
    // isVisible() is also false when a parent is hidden, and an item that does not exist counts as
    // not shown.
    bool shows(const char* name) const { return item(name) && item(name)->isVisible(); }

    // A point of the mirror, in the window, from its centre.
    QPointF at(double dx, double dy) const { return mirror()->mapToScene({diameter / 2 + dx, diameter / 2 + dy}); }
    // A window position is used directly as an image pixel, which requires a device pixel ratio of
    // 1.
    QColor pixel(const QImage& image, double dx, double dy) const { return image.pixelColor(at(dx, dy).toPoint()); }

    void pointerTo(QPointF p)
    {
        QMouseEvent event(QEvent::MouseMove, p, window->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
        QCoreApplication::processEvents();
    }
    void click(QPointF p)
    {
        // The last but one argument is the buttons held after the event: left for the press, none
        // for the release.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, p, window->mapToGlobal(p), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &event);
        }
        QCoreApplication::processEvents();
    }

    QImage frame()
    {
        QCoreApplication::processEvents();
        return window->grabWindow();
    }

    static QString accessibleName(QQuickItem* item)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        return face ? face->text(QAccessible::Name) : QString();
    }
};

// The test picture's halves as shown; Qt's conversion of the YUV red leaves some green in it.
bool isRed(QColor c) { return c.red() > 180 && c.red() - c.green() > 120 && c.blue() < 60; }
bool isBlue(QColor c) { return c.blue() > 180 && c.red() < 60 && c.green() < 60; }
// The disc: white 0.06 over black.
bool isDisc(QColor c) { return c.red() >= 10 && c.red() <= 20 && c.red() == c.blue(); }
// The disc's white at 0.06 comes to about 15 of 255, so a limit of 4 tells the bare black sheet
// from it.
bool isBlack(QColor c) { return c.red() < 4 && c.green() < 4 && c.blue() < 4; }

TEST_F(MirrorViewTest, EachStatusShowsItsOverlayOnTheDisc)
{
    auto device = std::make_shared<FakeCameraDevice>();
    show(device);
    struct Case {
        const char* name;
        CameraAuthorization authorization;
        bool hasCamera;
        Camera::Status status;
        const char* overlay;  // the one that shows; none while running
    };
    const Case cases[] = {
        {"starting", CameraAuthorization::notDetermined, true, Camera::Status::starting, "startingSymbol"},
        {"unavailable", CameraAuthorization::authorized, false, Camera::Status::unavailable, "unavailableSymbol"},
        {"denied", CameraAuthorization::denied, true, Camera::Status::denied, "permissionButton"},
        {"running", CameraAuthorization::authorized, true, Camera::Status::running, nullptr},
    };

    // Before the first start the mirror already shows the starting symbol, so idle and starting
    // look alike.
    EXPECT_EQ(camera->status(), Camera::Status::idle);
    EXPECT_TRUE(shows("startingSymbol"));
    EXPECT_FALSE(shows("mirrorPicture"));
    EXPECT_EQ(accessibleName(mirror()), "Spiegel");
    const QImage idle = frame();
    keep(idle, "mirror-idle");
    // Eleven pixels in from the circle's left edge, away from both the rim and the symbol in the
    // middle.
    EXPECT_TRUE(isDisc(pixel(idle, 11 - r, 0))) << pixel(idle, 11 - r, 0).name().toStdString();
    EXPECT_TRUE(isBlack(pixel(idle, 1 - r, 1 - r)));  // outside the circle

    // One view and one device serve all four cases. The device is set up before start(), and each
    // round ends with a stop, so a case also shows that the previous overlay went away.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->authorization = c.authorization;
        if (c.hasCamera) {
            device->camera = CameraInput{"cam0", "Integrated Camera"};
        } else {
            device->camera.reset();
        }
        camera->start();
        runCamera();
        ASSERT_EQ(camera->status(), c.status);
        settle(root);
        for (const char* overlay : {"startingSymbol", "unavailableSymbol", "permissionButton"}) {
            // The null check comes first because a std::string must not be built from a null
            // pointer. While running, all three overlays are therefore expected to be hidden.
            EXPECT_EQ(shows(overlay), c.overlay && std::string(c.overlay) == overlay) << overlay;
        }
        EXPECT_EQ(shows("mirrorPicture"), c.overlay == nullptr);
        keep(frame(), (std::string("mirror-") + c.name).c_str());
        camera->stop();
        runCamera();
        settle(root);
    }

    // The overlays' looks: symbol sizes and their white.
    struct Look {
        const char* name;
        double size;
        double opacity;
    };
    for (const Look& look :
         {Look{"startingSymbol", style("MirrorStyle.startingSymbolSize"), style("MirrorStyle.startingSymbolOpacity")},
          Look{"unavailableSymbol", style("MirrorStyle.unavailableSymbolSize"),
               style("MirrorStyle.unavailableSymbolOpacity")}}) {
        // Size and colour can be read from a hidden symbol too, so the camera need not be in the
        // matching status here. The opacity is the alpha of the symbol's colour, not the item's
        // own opacity.
        QQuickItem* symbol = item(look.name);
        EXPECT_EQ(symbol->property("pointSize").toDouble(), look.size) << look.name;
        EXPECT_NEAR(symbol->property("color").value<QColor>().alphaF(), look.opacity, 0.01) << look.name;
    }
}

TEST_F(MirrorViewTest, KameraErlaubenOpensThePrivacySettingsFromAnywhereInTheCircle)
{
    auto device = std::make_shared<FakeCameraDevice>();
    device->authorization = CameraAuthorization::denied;
    show(device);
    camera->start();
    runCamera();
    settle(root);
    QQuickItem* button = item("permissionButton");
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->size(), QSizeF(diameter, diameter));
    EXPECT_EQ(accessibleName(button), "Kamera erlauben");
    // The label is found by its text among all descendants. Without this flag a changed text would
    // skip the checks inside the loop unnoticed.
    bool found = false;
    for (QObject* o : button->findChildren<QObject*>()) {
        if (o->property("text").toString() == "Kamera\nerlauben") {
            found = true;
            EXPECT_EQ(o->property("font").value<QFont>().pixelSize(), style("MirrorStyle.permissionTextSize"));
            EXPECT_EQ(o->property("font").value<QFont>().weight(), QFont::DemiBold);
            EXPECT_NEAR(o->property("color").value<QColor>().alphaF(), style("MirrorStyle.permissionOpacity"), 0.01);
        }
    }
    EXPECT_TRUE(found) << "the two-line label";

    click(at(6 - r, 0));  // near the circle's edge
    EXPECT_EQ(privacySettings.opened, 1);
    // The button's item is the full square, but only the circle takes clicks. This point lies √2 ·
    // (r − 3) from the centre, which is more than r for any radius above about 10.3.
    click(at(3 - r, 3 - r));  // the square's corner, outside the circle
    EXPECT_EQ(privacySettings.opened, 1);
    click(at(0, 0));
    EXPECT_EQ(privacySettings.opened, 2);
}

TEST_F(MirrorViewTest, ThePictureFadesInMirroredAndFillsTheCircle)
{
    auto device = std::make_shared<FrameProducingCamera>();
    show(device);
    QVideoSink* sink = cameraPictureSinkOf(*root);
    ASSERT_NE(sink, nullptr);
    // The test itself links the device to the sink; without this no frame would reach the view.
    QObject::connect(device->frames(), &QtCameraFrames::frameArrived, sink, &QVideoSink::setVideoFrame);
    int shown = 0;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, [&] { ++shown; });

    camera->start();
    runCamera();
    ASSERT_EQ(camera->status(), Camera::Status::running);
    ASSERT_TRUE(waitFor([&] { return device->producedFrames() >= 3; }));
    // A frame is emitted and then counted within one timer call, so both counters agree once
    // waitFor() returns. The device alternates two pictures because the sink does not report a
    // frame equal to its current one.
    EXPECT_EQ(shown, device->producedFrames()) << "every frame reaches the picture";

    // Ease-out from invisible and a little larger.
    QQuickItem* picture = item("mirrorPicture");
    const double fade = style("MirrorStyle.pictureFadeDuration");
    const double hidden = style("MirrorStyle.pictureHiddenScale");
    // This frame is i = 1, so the loop's first check is at 32 ms. Steps are 0.016 s because the
    // driver counts whole milliseconds: 1/60 s would be rounded to 17 ms and drift away from i *
    // 0.016.
    animations.advance(0.016);
    for (int i = 2; i <= 10; ++i) {
        animations.advance(0.016);
        const double f = TimingCurve::easeOut().progress(i * 0.016 / fade);
        ASSERT_NEAR(picture->opacity(), f, 1e-6) << i;
        // At f = 0 this is the hidden scale, at f = 1 it is exactly 1.
        ASSERT_NEAR(picture->scale(), hidden - (hidden - 1) * f, 1e-6) << i;
    }
    settle(root);
    EXPECT_EQ(picture->opacity(), 1);
    EXPECT_EQ(picture->scale(), 1);
    EXPECT_FALSE(shows("startingSymbol"));

    const QImage shot = frame();
    keep(shot, "mirror-running");
    // Mirrored: the camera's left half (red) shows on the right.
    for (double dy : {-40.0, 0.0, 40.0}) {
        EXPECT_TRUE(isBlue(pixel(shot, -30, dy))) << dy << " " << pixel(shot, -30, dy).name().toStdString();
        EXPECT_TRUE(isRed(pixel(shot, 30, dy))) << dy << " " << pixel(shot, 30, dy).name().toStdString();
    }
    // Filled to the circle's edge at the top and the bottom: cropped, not letter-boxed.
    for (double dy : {4 - r, r - 4}) {
        // Filling a square with 1280 × 720 keeps the middle 720 columns and loses 280 on each
        // side. Fitted by width instead, the picture would cover only 56 % of the height and these
        // points would miss it.
        EXPECT_TRUE(isBlue(pixel(shot, -6, dy))) << dy << " " << pixel(shot, -6, dy).name().toStdString();
        EXPECT_TRUE(isRed(pixel(shot, 6, dy))) << dy << " " << pixel(shot, 6, dy).name().toStdString();
    }
    // Clipped to the circle: the corners of its square stay the sheet's black.
    for (auto [dx, dy] : {std::pair{3 - r, 3 - r}, std::pair{r - 3, r - 3}, std::pair{r - 3, 3 - r}}) {
        EXPECT_TRUE(isBlack(pixel(shot, dx, dy))) << dx << "," << dy;
    }

    // Closed and opened again: the same picture, in the new mirror.
    QQuickItem* preview = item("cameraPreview");
    model->setIsOpen(false);
    settle(root);
    // Deferred deletions wait for a return to the event loop, which a test body does not make.
    // They are flushed here so that the closed mirror is really gone before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(item("mirror"), nullptr);
    ASSERT_EQ(item("cameraPreview"), preview);
    // Hidden, but still in the window, so its video sink keeps its graphics context.
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->window(), root->window());
    model->setIsOpen(true);
    settle(root);
    // The sink must be the same object, because the connection made above feeds this one. The
    // preview moves into the new mirror's picture item instead of being created again.
    EXPECT_EQ(cameraPictureSinkOf(*root), sink);
    EXPECT_EQ(preview->parentItem(), item("mirrorPicture"));
    const int produced = device->producedFrames();
    // Waiting for a frame produced after reopening makes the pixel below come from a picture that
    // is still being fed.
    ASSERT_TRUE(waitFor([&] { return device->producedFrames() > produced; }));
    const QColor again = pixel(frame(), 30, 0);
    EXPECT_TRUE(isRed(again)) << again.name().toStdString();
}

TEST_F(MirrorViewTest, TheBulbShowsOnHoverWhileRunningAndTheRimFollowsTheRingLight)
{
    auto device = std::make_shared<FakeCameraDevice>();
    show(device);
    QQuickItem* toggle = item("ringLightToggle");
    // The parent carries the bulb's visibility, opacity and scale, while the toggle itself carries
    // the accessible name.
    QQuickItem* holder = toggle->parentItem();
    QQuickItem* rim = item("mirrorRim");
    auto rimOpacity = [&] { return rim->property("border").value<QObject*>()->property("color").value<QColor>().alphaF(); };
    const double dim = style("MirrorStyle.rimOpacity");
    const double lit = style("MirrorStyle.rimLitOpacity");
    EXPECT_NEAR(rimOpacity(), dim, 0.005);
    EXPECT_EQ(rim->property("border").value<QObject*>()->property("width").toDouble(),
              style("MirrorStyle.rimWidth"));

    // Not running: hovering shows nothing.
    pointerTo(at(0, 0));
    settle(root);
    EXPECT_FALSE(holder->isVisible());

    camera->start();
    runCamera();
    settle(root);
    // No pointer event was sent since the hover above, so the view has to remember the hover while
    // the camera is off.
    EXPECT_TRUE(holder->isVisible()) << "the camera started under the pointer";
    pointerTo(at(0, -200));
    settle(root);
    EXPECT_FALSE(holder->isVisible());

    // The pointer's arrival: the hover spring, growing in. The bulb sits on the lower edge, a little below it.
    pointerTo(at(0, 20));
    const double damping = style("MirrorStyle.dampingFraction");
    const Spring hover(style("MirrorStyle.hoverResponse"), damping);
    const double grown = style("MirrorStyle.toggleHiddenScale");
    for (int i = 1; i <= 5; ++i) {
        animations.advance(0.016);
        // Computed from rest at 0 towards 1 for the whole time elapsed, not frame by frame, so no
        // error adds up. The scale below is tied to the opacity: halfway in opacity is halfway
        // between the hidden scale and 1.
        const double f = hover.advanced({0, 0}, 1, i * 0.016).value;
        ASSERT_NEAR(holder->opacity(), f, 1e-6) << i;
        ASSERT_NEAR(holder->scale(), grown + (1 - grown) * holder->opacity(), 1e-6) << i;
    }
    settle(root);
    const double size = style("MirrorStyle.toggleSize");
    EXPECT_EQ(holder->size(), QSizeF(size, size));
    const QRectF bulb = holder->mapRectToItem(mirror(), QRectF(0, 0, size, size));
    // Centred across the mirror, with its lower edge at diameter + toggleDrop.
    EXPECT_EQ(bulb, QRectF((diameter - size) / 2, diameter - size + style("MirrorStyle.toggleDrop"), size, size));
    EXPECT_EQ(accessibleName(toggle), "Ringlicht an");
    EXPECT_TRUE(shows("bulbOff"));
    EXPECT_FALSE(shows("bulbOn"));
    QObject* tip = root->findChild<QObject*>(QStringLiteral("ringLightTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->property("text").toString(), "Ringlicht");
    keep(frame(), "mirror-hover");

    // Switched on: the rim brightens with the ring light's spring, the bulb is filled, and it stays without hover.
    click(holder->mapToScene({size / 2, size / 2}));
    EXPECT_TRUE(model->ringLightOn());
    const Spring ring(style("MirrorStyle.ringLightResponse"), damping);
    for (int i = 1; i <= 5; ++i) {
        animations.advance(0.016);
        const double f = ring.advanced({0, 0}, 1, i * 0.016).value;
        // The tolerance is wider than for the bulb because this value is read back from a colour's
        // alpha channel.
        ASSERT_NEAR(rimOpacity(), dim + (lit - dim) * f, 0.005) << i;
    }
    settle(root);
    EXPECT_NEAR(rimOpacity(), lit, 0.005);
    EXPECT_TRUE(shows("bulbOn"));
    EXPECT_FALSE(shows("bulbOff"));
    EXPECT_EQ(accessibleName(toggle), "Ringlicht aus");
    keep(frame(), "mirror-ring-light");
    pointerTo(at(0, -200));
    settle(root);
    // The pointer has left, so only the ring light keeps the bulb visible now.
    EXPECT_TRUE(holder->isVisible());
    EXPECT_EQ(holder->opacity(), 1);

    // Off from elsewhere (the menu, the notification): the bulb leaves with the ring light's spring.
    model->setRingLightOn(false);
    animations.advance(0.016);
    animations.advance(0.1);
    // 16 ms and 100 ms make the 0.116 s. The opacity falls from 1 to 0, hence one minus the
    // spring's value, and the spring is the ring light's rather than the hover's.
    EXPECT_NEAR(holder->opacity(), 1 - ring.advanced({0, 0}, 1, 0.116).value, 1e-6);
    settle(root);
    EXPECT_FALSE(holder->isVisible());
    EXPECT_NEAR(rimOpacity(), dim, 0.005);
}

}  // namespace
