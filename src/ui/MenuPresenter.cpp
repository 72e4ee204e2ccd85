/*
 * Hands the menu to the presenter if one is set, else to Qt, rounding the position to whole
 * pixels.
 */
#include "ui/MenuPresenter.h"

#include <QMenu>

namespace nolta {

void showMenu(const MenuPresenter& presenter, QMenu& menu, QPointF globalPosition)
{
    if (presenter) {
        presenter(menu, globalPosition);
    } else {
        menu.popup(globalPosition.toPoint());
    }
}

}  // namespace nolta
