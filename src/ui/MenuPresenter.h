#pragma once

#include <QPointF>

#include <functional>

class QMenu;

namespace nolta {

// Shows a menu near `globalPosition` (logical pixels) where the display system's popups are not Qt's to make.
using MenuPresenter = std::function<void(QMenu& menu, QPointF globalPosition)>;

// Where the notch's menus show: through `presenter` when there is one, else as Qt's own popups.
void showMenu(const MenuPresenter& presenter, QMenu& menu, QPointF globalPosition);

}  // namespace nolta
