#pragma once

#include "platform/linux/qt/PicturePanel.h"
#include "platform/linux/qt/StretchedNinePatch.h"

#include <QObject>
#include <QRect>

#include <memory>
#include <vector>

namespace nolta {

class WaylandDisplay;
class WaylandLayerSurface;

// The edge light as layer-shell surfaces, one for each rectangle of its shape (the glow's bands along the
// screen's edges), each painting its part of one picture into its own buffers. They take no input at all.
// They lie in the layer below the notch's, so the glow stays below the notch whatever order the
// compositor keeps within a layer.
class WaylandBandPanel final : public PicturePanel {
public:
    WaylandBandPanel(WaylandDisplay& display, int surfaceCount);
    ~WaylandBandPanel() override;

    void setFrame(const Rect& frame, bool redisplay) override;
    void show() override;
    void hide() override;
    void setInputTransparent(bool) override {}
    void setShape(PanelShape shape) override;
    void shapeChanged() override;

    void setPicture(const QImage& ninePatch, int border) override;
    void setPictureLook(double opacity, double scale) override;
    QObject& context() const override { return *context_; }

private:
    struct Band {
        std::unique_ptr<WaylandLayerSurface> surface;
        QRect part;  // in the frame's coordinates; empty when unused
        bool dirty = false;
    };

    void place();
    void repaint();
    void paint(Band& band);

    std::vector<Band> bands_;
    bool shown_ = false;
    QRect frame_;
    PanelShape shape_;
    StretchedNinePatch picture_;
    std::unique_ptr<QObject> context_;
};

}  // namespace nolta
