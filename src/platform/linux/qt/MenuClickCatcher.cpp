/*
 * Covers the desktop with one transparent window for as long as menus are tracked, so that a press
 * beside a menu has a window to land on. Both the showing and the hiding come from handlers
 * registered with QtAppEvents, and a press goes back to it as a request to close the menus. The
 * window is created at the first menu and reused for later ones.
 */
#include "platform/linux/qt/MenuClickCatcher.h"

#include "platform/linux/qt/QtAppEvents.h"
#include "platform/linux/qt/QtPanel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>

#include <functional>

namespace nolta {

namespace {

class CatcherWindow final : public QRasterWindow {
public:
    explicit CatcherWindow(std::function<void()> onPress) : onPress_(std::move(onPress))
    {
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        setFlags(QtPanel::flags());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Source mode writes the transparent pixels themselves; blending them over the buffer
        // would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
    }

    // The menu's grab normally takes the click; one that got here all the same still closes the menu.
    void mousePressEvent(QMouseEvent*) override { onPress_(); }

private:
    std::function<void()> onPress_;
};

}  // namespace

MenuClickCatcher::MenuClickCatcher(QtAppEvents& menus) : menus_(menus)
{
    // The handlers stay registered after this object is gone, so they reach it through a guarded
    // pointer.
    QPointer<MenuClickCatcher> self(this);
    menus_.onMenuDidBeginTracking([self] {
        if (self) {
            self->menusShown();
        }
    });
    menus_.onMenuDidEndTracking([self] {
        if (self && self->window_) {
            self->window_->hide();
        }
    });
}

MenuClickCatcher::~MenuClickCatcher() = default;

void MenuClickCatcher::menusShown()
{
    if (!window_) {
        window_ = std::make_unique<CatcherWindow>([this] { menus_.closeMenus(); });
    }
    if (window_->isVisible()) {
        return;
    }
    // The union is the bounding rectangle: 1920x1080 at 0,0 and 1280x1024 at 1920,0 give 3200x1080
    // at 0,0.
    QRect everywhere;
    for (const QScreen* screen : QGuiApplication::screens()) {
        everywhere |= screen->geometry();
    }
    window_->setGeometry(everywhere);
    window_->show();
}

}  // namespace nolta
