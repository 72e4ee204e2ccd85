/*
 * Looks up items in a view's tree by object name and sets a window up as a see-through raster
 * overlay.
 */
#include "ui/RasterOverlay.h"

#include <QQuickItem>
#include <QSurfaceFormat>
#include <QWindow>

namespace nolta {

// `parent` must not be null, and its own name is not compared.
QQuickItem* itemNamed(QQuickItem* parent, const QString& name)
{
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = itemNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void makeRasterOverlay(QWindow& window)
{
    // Surface type and format take effect when the native window is created, so this comes before.
    window.setSurfaceType(QSurface::RasterSurface);
    window.setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    window.setFormat(format);
}

}  // namespace nolta
