#include "platform/linux/wayland/WaylandMenus.h"

#include "platform/linux/qt/QtAppEvents.h"
#include "platform/linux/wayland/OffscreenMenu.h"
#include "platform/linux/wayland/WaylandLayerSurface.h"
#include "platform/linux/wayland/WaylandPanelFactory.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace nolta {

struct WaylandMenus::Shown {
    QPointer<QMenu> menu;
    std::unique_ptr<OffscreenMenu> offscreen;
    std::unique_ptr<WaylandLayerSurface> popup;
    std::optional<QPointF> pointer;  // in the menu
    bool due = true;                 // a picture to show
};

WaylandMenus::WaylandMenus(WaylandPanelFactory& panels, QtAppEvents& appEvents)
    : panels_(panels), appEvents_(appEvents)
{
}

WaylandMenus::~WaylandMenus()
{
    dismiss();
}

void WaylandMenus::popup(QMenu& menu, QPointF globalPosition)
{
    // A menu taking another's place (a submenu) is tracked before that one goes: the notch sees no end of
    // tracking between them.
    const bool replaces = shown_ && shown_->menu != &menu;
    if (replaces) {
        appEvents_.menuShown(&menu);
    }
    dismiss();
    auto shown = std::make_unique<Shown>();
    shown->menu = &menu;
    shown->offscreen = std::make_unique<OffscreenMenu>(menu);
    Shown* s = shown.get();
    // Not from inside the popup's own callback: the dismissal destroys it.
    auto done = [this, s] {
        QMetaObject::invokeMethod(
            this,
            [this, s] {
                if (shown_.get() == s) {
                    dismiss();
                }
            },
            Qt::QueuedConnection);
    };
    shown->popup = panels_.makePopup(globalPosition.toPoint(), shown->offscreen->size(), done);
    if (!shown->popup) {
        if (replaces) {
            appEvents_.menuGone(&menu);
        }
        return;
    }
    // Drawn when first placed and when an item lights up or goes dark; a popup ready again draws nothing.
    auto draw = [s] {
        if (!s->due) {
            return;
        }
        QImage* picture = s->popup->beginDraw();
        if (!picture) {
            return;  // readyToDraw comes back
        }
        s->due = false;
        {
            QPainter painter(picture);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, s->offscreen->picture(picture->devicePixelRatio()));
        }
        s->popup->endDraw(QRegion(picture->rect()));
    };
    s->popup->readyToDraw = draw;
    auto& pointer = s->popup->pointer;
    pointer.entered = [s, draw](QPointF at) {
        s->pointer = at;
        if (s->offscreen->hover(at)) {
            s->due = true;
            draw();
        }
    };
    pointer.moved = pointer.entered;
    pointer.left = [s, draw] {
        s->pointer.reset();
        if (s->offscreen->hover(std::nullopt)) {
            s->due = true;
            draw();
        }
    };
    // Chosen on release, as Qt's menus do; a toggle flips before the popup goes.
    pointer.button = [this, s](Qt::MouseButton button, bool pressed) {
        if (button != Qt::LeftButton || pressed || !s->pointer) {
            return;
        }
        const QPointF at = *s->pointer;
        QMetaObject::invokeMethod(
            this,
            [this, s, at] {
                if (shown_.get() != s) {
                    return;
                }
                // A submenu takes the menu's place: one popup at a time.
                if (QMenu* submenu = s->offscreen->submenuAt(at)) {
                    popup(*submenu, s->popup->frame().topLeft());
                } else if (s->offscreen->release(at)) {
                    dismiss();
                }
            },
            Qt::QueuedConnection);
    };
    shown_ = std::move(shown);
    s->popup->show();
    if (!replaces) {
        appEvents_.menuShown(&menu);
    }
}

void WaylandMenus::dismiss()
{
    if (!shown_) {
        return;
    }
    auto shown = std::move(shown_);
    shown->popup.reset();
    if (shown->menu) {
        appEvents_.menuGone(shown->menu);
    }
}

}  // namespace nolta
