/*
 * Lets a QMenu be used without showing it: the constructor gives it its size, picture() renders
 * it, and hover() and release() turn pointer positions into highlighted and triggered actions. The
 * menu is only referenced and must outlive this object.
 */
#include "platform/linux/wayland/OffscreenMenu.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

namespace nolta {

OffscreenMenu::OffscreenMenu(QMenu& menu) : menu_(menu)
{
    menu_.ensurePolished();
    menu_.resize(menu_.sizeHint());
    menu_.setActiveAction(nullptr);
}

QSize OffscreenMenu::size() const
{
    return menu_.size();
}

QImage OffscreenMenu::picture(qreal ratio) const
{
    // A menu of 200 by 100 at ratio 1.5 gives 300 by 150 pixels; the ratio set on the picture lets
    // the menu still paint in logical units.
    QImage picture(menu_.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    menu_.render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

bool OffscreenMenu::hover(std::optional<QPointF> position)
{
    QAction* action = position ? menu_.actionAt(position->toPoint()) : nullptr;
    if (action && (action->isSeparator() || !action->isEnabled())) {
        action = nullptr;
    }
    if (action == menu_.activeAction()) {
        return false;
    }
    menu_.setActiveAction(action);
    return true;
}

bool OffscreenMenu::release(QPointF position)
{
    QAction* action = menu_.actionAt(position.toPoint());
    if (!action || action->isSeparator() || !action->isEnabled()) {
        return false;
    }
    // The highlight goes first, so nothing here touches the menu once the action's handlers have
    // run. Submenus are not looked at; a caller that opens them asks submenuAt() beforehand.
    menu_.setActiveAction(nullptr);
    action->trigger();
    return true;
}

QMenu* OffscreenMenu::submenuAt(QPointF position) const
{
    QAction* action = menu_.actionAt(position.toPoint());
    return action && action->isEnabled() ? action->menu() : nullptr;
}

}  // namespace nolta
