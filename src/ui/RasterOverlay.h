#pragma once

#include <QString>

class QQuickItem;
class QWindow;

namespace nolta {

// What the closed notch's painters share: they paint a view at rest in a raster window inside the notch
// window, instead of the scene.

// The item of that object name under `parent` (depth first), or none.
QQuickItem* itemNamed(QQuickItem* parent, const QString& name);

// Makes `window` such an overlay: a raster surface with the notch window's visual (X's composite keeps one
// pixmap for both), taking no input and no focus.
void makeRasterOverlay(QWindow& window);

}  // namespace nolta
