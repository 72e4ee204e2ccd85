#pragma once

#include "Notch/NotchViews.h"
#include "ui/MenuPresenter.h"

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QObject;
class QQmlEngine;
class QQuickItem;
class QThreadPool;
class QVideoSink;

namespace nolta {

class Accessibility;
class LoginItems;

// The views of the notch's windows, in QML: the root view in the notch panel, which cuts the panel to the
// shape it draws, and the edge light in its full-screen panel, cut to the band its glow covers. Where that
// panel paints a picture itself, the edge light's view runs without a window and the panel paints its glow
// with the view's opacity and scale. All views share one QML engine, which lives as long as this.
class QtNotchViews final : public NotchViews {
public:
    // The items a panel shows its views in, each as large as the panel (a panel drawn in several windows
    // has one in each); none for a panel that shows no views.
    using PlacesOf = std::function<std::vector<QQuickItem*>(Panel&)>;

    // Hands the root view's camera picture to whatever delivers the camera's frames.
    using ShowCameraPicture = std::function<void(QVideoSink&)>;

    // A panel that paints a picture itself rather than with Qt Quick: a nine-patch (its corners `border`
    // pixels square) stretched over the panel, then per frame its opacity and its scale about the panel's
    // centre. Both are called only while `context` lives. Empty for a panel that shows items.
    struct PicturePlace {
        QObject* context = nullptr;
        std::function<void(const QImage& ninePatch, int border)> picture;
        std::function<void(double opacity, double scale)> look;
    };
    using PictureOf = std::function<PicturePlace(Panel&)>;

    // `pool` draws the pictures that panels paint themselves; `presentMenu` shows the views' menus where Qt's
    // popups cannot.
    QtNotchViews(PlacesOf placesOf, LoginItems& loginItems, const Accessibility& accessibility, QThreadPool& pool,
                 ShowCameraPicture showCameraPicture = nullptr, PictureOf pictureOf = nullptr,
                 MenuPresenter presentMenu = nullptr);
    ~QtNotchViews() override;

    void hostRootView(Panel& notchPanel, const NotchRootViewInputs& inputs) override;
    void hostEdgeLightView(Panel& edgeLightPanel, std::shared_ptr<NotchModel> model, Color color) override;

    QQmlEngine& engine() { return *engine_; }

private:
    void hostEdgeLightPicture(const PicturePlace& place, std::shared_ptr<NotchModel> model, Color color);

    PlacesOf placesOf_;
    LoginItems& loginItems_;
    const Accessibility& accessibility_;
    QThreadPool& pool_;
    ShowCameraPicture showCameraPicture_;
    PictureOf pictureOf_;
    MenuPresenter presentMenu_;
    std::unique_ptr<QQmlEngine> engine_;
    // The parent of views that run without a window, their glow painted by the panel.
    std::unique_ptr<QQuickItem> windowless_;
};

}  // namespace nolta
