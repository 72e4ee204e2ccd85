/*
 * Creates the QML views in the items that placesOf_ gives for a panel, and tells each panel the
 * shape to be cut to. A panel without places gets a warning and no view. The root view goes into
 * the first place only, the edge light into each one. The notch panel's shape is read from the
 * live view, the edge light's is worked out from the panel's size.
 */
#include "ui/QtNotchViews.h"

#include "Notch/NotchMetrics.h"
#include "platform/Panel.h"
#include "ui/NotchWindowShape.h"
#include "ui/Views.h"

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace nolta {

QtNotchViews::QtNotchViews(PlacesOf placesOf, LoginItems& loginItems, const Accessibility& accessibility,
                           ShowCameraPicture showCameraPicture)
    : placesOf_(std::move(placesOf)), loginItems_(loginItems), accessibility_(accessibility),
      showCameraPicture_(std::move(showCameraPicture)), engine_(std::make_unique<QQmlEngine>())
{
}

// Defined here because the header only forward-declares QQmlEngine, which unique_ptr needs
// complete to delete.
QtNotchViews::~QtNotchViews() = default;

void QtNotchViews::hostRootView(Panel& notchPanel, const NotchRootViewInputs& inputs)
{
    const auto places = placesOf_(notchPanel);
    if (places.empty()) {
        qWarning("Nolta: the notch panel has no window for its root view");
        return;
    }
    NotchRootViewInputs complete = inputs;
    // What the caller passes wins; the constructor's objects only fill the gaps.
    if (!complete.loginItems) {
        complete.loginItems = &loginItems_;
    }
    if (!complete.accessibility) {
        complete.accessibility = &accessibility_;
    }
    QQuickItem* root = createNotchRootView(*engine_, complete, places.front());
    if (QVideoSink* sink = root ? cameraPictureSinkOf(*root) : nullptr; sink && showCameraPicture_) {
        showCameraPicture_(*sink);
    }
    NotchWindowShape* shape = root ? windowShapeOf(*root) : nullptr;
    if (!shape) {
        return;  // nothing drawn: the reasons are on the Qt log
    }
    // The panel may ask after the view is gone; the QPointer is null then and the shape empty.
    notchPanel.setShape([shape = QPointer<NotchWindowShape>(shape)](Size) {
        return shape ? shape->outline() : std::vector<ClosedPath>{};
    });
    // With the shape as context the connection ends with it; until then notchPanel must stay
    // alive.
    QObject::connect(shape, &NotchWindowShape::changed, shape, [&notchPanel] { notchPanel.shapeChanged(); });
}

void QtNotchViews::hostEdgeLightView(Panel& edgeLightPanel, std::shared_ptr<NotchModel> model, Color color)
{
    const auto places = placesOf_(edgeLightPanel);
    if (places.empty()) {
        qWarning("Nolta: the edge-light panel has no window for its view");
        return;
    }
    for (QQuickItem* place : places) {
        createEdgeLightView(*engine_, model, color, place, &accessibility_);
    }
    edgeLightPanel.setShape([](Size size) {
        const double band = NotchMetrics::edgeLightBand;
        std::vector<ClosedPath> shape{ClosedPath::rectangle({0, 0, size.width, size.height})};
        // The inner rectangle bounds the middle. With a band of 10, a panel of 100 × 20 has no
        // middle and stays one full rectangle.
        if (size.width > 2 * band && size.height > 2 * band) {
            shape.push_back(ClosedPath::rectangle({band, band, size.width - 2 * band, size.height - 2 * band}));
        }
        return shape;
    });
}

}  // namespace nolta
