/*
 * Shows one nine-patch picture through several layer surfaces, each covering one part of the
 * panel's shape. A change of frame or shape goes through place(), which hands the parts to the
 * bands and repaints; a change of picture or look only repaints. Each band keeps a dirty flag
 * until it is drawn at its right size, and the surface's readyToDraw callback paints those still
 * waiting.
 */
#include "platform/linux/wayland/WaylandBandPanel.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/qt/PanelShapeRegion.h"
#include "platform/linux/wayland/WaylandLayerSurface.h"

#include <QPainter>

namespace nolta {

WaylandBandPanel::WaylandBandPanel(WaylandDisplay& display, int surfaceCount)
    : context_(std::make_unique<QObject>())
{
    // Sized once: the callbacks below hold references to the elements, which a later resize could
    // move.
    bands_.resize(std::size_t(surfaceCount));
    for (Band& band : bands_) {
        band.surface = std::make_unique<WaylandLayerSurface>(display, WaylandLayerSurface::Layer::Top,
                                                             "nolta-edge-light");
        band.surface->setInputRegion(QRegion());
        // Only marks the band; the drawing follows from readyToDraw or the next repaint().
        band.surface->pictureLost = [&band] { band.dirty = !band.part.isEmpty(); };
        band.surface->readyToDraw = [this, &band] {
            if (band.dirty) {
                paint(band);
            }
        };
    }
}

WaylandBandPanel::~WaylandBandPanel()
{
    context_.reset();
}

void WaylandBandPanel::setPicture(const QImage& ninePatch, int border)
{
    picture_.setImage(ninePatch, border);
    repaint();
}

void WaylandBandPanel::setPictureLook(double opacity, double scale)
{
    if (picture_.setLook(opacity, scale)) {
        repaint();
    }
}

void WaylandBandPanel::setFrame(const Rect& frame, bool)
{
    frame_ = GlobalCoordinates::toQtPixels(frame);
    // Set before place(), whose repaint already draws with it.
    picture_.frame = frame_.size();
    place();
}

void WaylandBandPanel::setShape(PanelShape shape)
{
    shape_ = std::move(shape);
    place();
}

void WaylandBandPanel::shapeChanged()
{
    place();
}

void WaylandBandPanel::place()
{
    const std::vector<QRect> parts = panelShapeParts(shape_, frame_.size(), bands_.size());
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        Band& band = bands_[i];
        // Fewer parts than bands leaves the rest with an empty part, and those are hidden.
        band.part = i < parts.size() ? parts[i] : QRect();
        if (band.part.isEmpty()) {
            band.surface->hide();
            continue;
        }
        // Parts are relative to the frame: with the frame at (100, 50), a part at (0, 590) puts
        // its surface at (100, 640).
        band.surface->setFrame(band.part.translated(frame_.topLeft()));
        if (shown_ && !band.surface->isShown()) {
            band.surface->show();
        }
    }
    repaint();
}

void WaylandBandPanel::show()
{
    // Set before repaint(), since paint() draws nothing while the panel is hidden.
    shown_ = true;
    for (Band& band : bands_) {
        if (!band.part.isEmpty()) {
            band.surface->show();
        }
    }
    repaint();
}

void WaylandBandPanel::hide()
{
    shown_ = false;
    for (Band& band : bands_) {
        band.surface->hide();
    }
}

// While hidden the bands are only marked, and show() paints them all.
void WaylandBandPanel::repaint()
{
    for (Band& band : bands_) {
        band.dirty = !band.part.isEmpty();
        if (band.dirty && shown_) {
            paint(band);
        }
    }
}

void WaylandBandPanel::paint(Band& band)
{
    if (!shown_) {
        return;
    }
    QImage* picture = band.surface->beginDraw();
    if (!picture) {
        return;  // readyToDraw comes back for it
    }
    // A size not yet configured is drawn as it is and again once the compositor has taken the new one.
    band.dirty = picture->deviceIndependentSize().toSize() != band.part.size();
    {
        QPainter painter(picture);
        // Source mode replaces old pixels with transparent ones; painting transparent in the
        // default mode would leave them there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(QPointF(), picture->deviceIndependentSize()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        picture_.paint(painter, band.part);
    }
    // The painter's scope has closed by now, so drawing is finished before the surface gets the
    // picture back. The whole picture counts as changed, as all of it was cleared.
    band.surface->endDraw(QRegion(picture->rect()));
}

}  // namespace nolta
