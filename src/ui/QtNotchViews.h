#pragma once

#include "Notch/NotchViews.h"

#include <functional>
#include <memory>
#include <vector>

class QQmlEngine;
class QQuickItem;
class QVideoSink;

namespace nolta {

class Accessibility;
class LoginItems;

// The views of the notch's windows, in QML: the root view in the notch panel, which cuts the panel to the
// shape it draws, and the edge light in its full-screen panel, cut to the band its glow covers. All views
// share one QML engine, which lives as long as this.
class QtNotchViews final : public NotchViews {
public:
    // The items a panel shows its views in, each as large as the panel (a panel drawn in several windows
    // has one in each); none for a panel that shows no views.
    using PlacesOf = std::function<std::vector<QQuickItem*>(Panel&)>;

    // Hands the root view's camera picture to whatever delivers the camera's frames.
    using ShowCameraPicture = std::function<void(QVideoSink&)>;

    QtNotchViews(PlacesOf placesOf, LoginItems& loginItems, const Accessibility& accessibility,
                 ShowCameraPicture showCameraPicture = nullptr);
    ~QtNotchViews() override;

    void hostRootView(Panel& notchPanel, const NotchRootViewInputs& inputs) override;
    void hostEdgeLightView(Panel& edgeLightPanel, std::shared_ptr<NotchModel> model, Color color) override;

    QQmlEngine& engine() { return *engine_; }

private:
    PlacesOf placesOf_;
    LoginItems& loginItems_;
    const Accessibility& accessibility_;
    ShowCameraPicture showCameraPicture_;
    std::unique_ptr<QQmlEngine> engine_;
};

}  // namespace nolta
