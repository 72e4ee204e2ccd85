#pragma once

#include "platform/Panel.h"

class QImage;
class QObject;

namespace nolta {

// A panel that paints one picture itself rather than showing views: a nine-patch stretched over the whole
// frame, its corners `border` pixels square kept as they are and the edges between them stretched along.
class PicturePanel : public Panel {
public:
    virtual void setPicture(const QImage& ninePatch, int border) = 0;
    // Changes per frame: the picture's opacity, and its scale about the frame's centre.
    virtual void setPictureLook(double opacity, double scale) = 0;
    // Connections made with this as their context end with the panel.
    virtual QObject& context() const = 0;
};

}  // namespace nolta
