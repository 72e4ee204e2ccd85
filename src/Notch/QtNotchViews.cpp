/*
 * Builds the QML views for the notch panel and the edge-light panel and ties each panel's window
 * shape to them. For the notch, the root view writes its frame into a shape object, whose change
 * signal makes the panel ask for the outline again. The edge light takes one of two paths: items
 * created in the panel's own places, or a view without a window whose opacity and scale are
 * forwarded to a panel that paints a picture drawn on the thread pool. Both kinds of view come
 * from the one engine.
 */
#include "Notch/QtNotchViews.h"

#include "Audio/ClosedNotchPainter.h"
#include "Audio/LevelMeterSource.h"
#include "Mirror/EdgeGlow.h"
#include "Mirror/EdgeGlowImageProvider.h"
#include "Notch/NotchWindowShape.h"
#include "Notch/Views.h"
#include "System/SystemActivityPainter.h"
#include "System/SystemDisplayFacade.h"
#include "platform/Panel.h"

#include <QDebug>
#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QPromise>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>

namespace nolta {

QtNotchViews::QtNotchViews(PlacesOf placesOf, LoginItems& loginItems, const Accessibility& accessibility,
                           QThreadPool& pool, ShowCameraPicture showCameraPicture, PictureOf pictureOf,
                           MenuPresenter presentMenu)
    : placesOf_(std::move(placesOf)), loginItems_(loginItems), accessibility_(accessibility), pool_(pool),
      showCameraPicture_(std::move(showCameraPicture)), pictureOf_(std::move(pictureOf)),
      presentMenu_(std::move(presentMenu)),
      engine_(std::make_unique<QQmlEngine>())
{
}

QtNotchViews::~QtNotchViews()
{
    windowless_.reset();  // its views before the engine
}

void QtNotchViews::hostRootView(Panel& notchPanel, const NotchRootViewInputs& inputs)
{
    const auto places = placesOf_(notchPanel);
    if (places.empty()) {
        qWarning("Nolta: the notch panel has no window for its root view");
        return;
    }
    // The caller's inputs are const, so a copy takes the defaults; a service the caller did set is
    // kept.
    NotchRootViewInputs complete = inputs;
    if (!complete.loginItems) {
        complete.loginItems = &loginItems_;
    }
    if (!complete.accessibility) {
        complete.accessibility = &accessibility_;
    }
    QQuickItem* root = createNotchRootView(*engine_, complete, places.front(), presentMenu_);
    if (QVideoSink* sink = root ? cameraPictureSinkOf(*root) : nullptr; sink && showCameraPicture_) {
        showCameraPicture_(*sink);
    }
    // The closed notch's bars, while they rest, paint without the scene.
    if (auto* levels = root ? root->property("levelMeter").value<LevelMeterSource*>() : nullptr;
        levels && root->window() && ClosedNotchPainter::canPaint(*root->window())) {
        new ClosedNotchPainter(*root, *levels);
    }
    // So are the volume, brightness and charger activities.
    if (auto* display = root ? root->property("systemDisplay").value<SystemDisplayFacade*>() : nullptr;
        display && root->window() && ClosedNotchPainter::canPaint(*root->window())) {
        new SystemActivityPainter(*root, *display);
    }
    NotchWindowShape* shape = root ? windowShapeOf(*root) : nullptr;
    if (!shape) {
        return;  // nothing drawn: the reasons are on the Qt log
    }
    // The panel keeps this function and may call it after the root view is gone; the QPointer is
    // null by then and the outline empty.
    notchPanel.setShape([shape = QPointer<NotchWindowShape>(shape)](Size) {
        return shape ? shape->outline() : std::vector<ClosedPath>{};
    });
    // With the shape as context the connection ends with it. The panel is held by reference and
    // must still exist whenever the shape changes.
    QObject::connect(shape, &NotchWindowShape::changed, shape, [&notchPanel] { notchPanel.shapeChanged(); });
}

void QtNotchViews::hostEdgeLightView(Panel& edgeLightPanel, std::shared_ptr<NotchModel> model, Color color)
{
    if (const PicturePlace place = pictureOf_ ? pictureOf_(edgeLightPanel) : PicturePlace{}; place.context) {
        hostEdgeLightPicture(place, std::move(model), color);
    } else {
        const auto places = placesOf_(edgeLightPanel);
        if (places.empty()) {
            qWarning("Nolta: the edge-light panel has no window for its view");
            return;
        }
        for (QQuickItem* place : places) {
            // The model is copied, not moved, because each further place needs it too.
            createEdgeLightView(*engine_, model, color, place, &accessibility_);
        }
    }
    edgeLightPanel.setShape([](Size size) {
        const double band = EdgeGlow::reach;
        std::vector<ClosedPath> shape{ClosedPath::rectangle({0, 0, size.width, size.height})};
        // The inner rectangle marks the middle that the glow leaves free. With a band of 40, a 300
        // by 200 panel gets one of 220 by 120 at (40, 40); at 300 by 80 no middle remains and the
        // full rectangle stands alone.
        if (size.width > 2 * band && size.height > 2 * band) {
            shape.push_back(ClosedPath::rectangle({band, band, size.width - 2 * band, size.height - 2 * band}));
        }
        return shape;
    });
}

void QtNotchViews::hostEdgeLightPicture(const PicturePlace& place, std::shared_ptr<NotchModel> model, Color color)
{
    if (!windowless_) {
        windowless_ = std::make_unique<QQuickItem>();
    }
    QQuickItem* view = createEdgeLightView(*engine_, std::move(model), color, windowless_.get(), &accessibility_);
    QQuickItem* glow = view ? view->findChild<QQuickItem*>(QStringLiteral("edgeGlow")) : nullptr;
    if (!glow) {
        return;  // the reasons are on the Qt log
    }
    // Hiding an item leaves its opacity value as it was, so a hidden glow is reported as 0.
    auto look = [glow, set = place.look] { set(glow->isVisible() ? glow->opacity() : 0, glow->scale()); };
    QObject::connect(glow, &QQuickItem::opacityChanged, place.context, look);
    QObject::connect(glow, &QQuickItem::scaleChanged, place.context, look);
    QObject::connect(glow, &QQuickItem::visibleChanged, place.context, look);
    // The signals tell only of later changes, so the starting look is sent once by hand.
    look();

    // QPromise cannot be copied, so the pool's task shares it by pointer. The continuation is
    // attached before the task starts and runs in the thread of the place's context.
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->future().then(place.context, [picture = place.picture](const QImage& image) {
        picture(image, EdgeGlow::borderPixels(1));
    });
    // The task captures just the promise and the colour, so it does not need this object while it
    // runs.
    pool_.start([promise, color] {
        promise->start();
        promise->addResult(EdgeGlowImageProvider::glow(color));
        promise->finish();
    });
}

}  // namespace nolta
