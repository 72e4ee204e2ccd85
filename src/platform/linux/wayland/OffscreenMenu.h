#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include <optional>

class QMenu;

namespace nolta {

// A menu shown by something other than Qt (a popup surface of the display system's own): laid out at its
// preferred size, drawn into a picture, its items highlighted and chosen by the pointer positions it is
// given, in the menu's coordinates.
class OffscreenMenu {
public:
    explicit OffscreenMenu(QMenu& menu);

    QSize size() const;
    // At `ratio` device pixels per logical one.
    QImage picture(qreal ratio = 1) const;
    // Highlights the item under the pointer, or none; true when the picture changed.
    bool hover(std::optional<QPointF> position);
    // A click ended at `position`: the enabled item there is chosen (a toggle flips). True when the menu is
    // done with; a click on a separator, a disabled item or beside the items leaves it open.
    bool release(QPointF position);
    // The submenu of the enabled item at `position`, if it has one: a click there opens it instead.
    QMenu* submenuAt(QPointF position) const;

private:
    QMenu& menu_;
};

}  // namespace nolta
