/*
 * Paints a resting system activity into a small child window of the notch window, in place of the
 * scene. The scene's signals lead to check, which calls begin when the activity comes to rest and
 * end when it stops. begin reads places, colours and fonts from the scene's items once; after that
 * latestChanged reduces each new value to a Look, renders it only if it differs and passes the
 * picture to the window. The window compares it with what it last showed and flushes the columns
 * that changed. parts_, frame_ and ratio_ must be set before lookOf and render, which work from
 * them.
 */
#include "System/SystemActivityPainter.h"

#include "System/SystemActivityGeometry.h"
#include "System/SystemDisplayFacade.h"
#include "ui/RasterOverlay.h"
#include "ui/SymbolImageProvider.h"

#include <QBackingStore>
#include <QLoggingCategory>
#include <QPainter>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace nolta {

namespace {

Q_LOGGING_CATEGORY(systemActivity, "nolta.closednotch", QtWarningMsg)

const char* viewName(const QString& kind)
{
    // These are the object names begin searches for below the place; a kind that is neither volume
    // nor brightness gets the power view's.
    return kind == QLatin1String("volume") ? "volumeActivity"
           : kind == QLatin1String("brightness") ? "brightnessActivity"
                                                 : "powerActivity";
}

// Padded to eight digits, as a small alpha would otherwise lose its leading zero: 0x0affffff
// prints as "affffff" and becomes "0affffff".
QString argb(const QColor& color) { return QString::number(color.rgba(), 16).rightJustified(8, QLatin1Char('0')); }

QRectF sceneRect(const QQuickItem& item) { return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())); }

// One pixel around the items keeps the window off their antialiased edges.
constexpr double fringe = 1;

}  // namespace

// The activity's window: a raster surface inside the notch window, taking no input, flushed only where its
// picture changed. Its buffer exists only while it is on the screen.
class SystemActivityWindow final : public QWindow {
public:
    // As a child the window is placed in the notch window's coordinates and is destroyed along
    // with it, which is why the painter holds it in a QPointer.
    SystemActivityWindow(SystemActivityPainter& owner, QWindow& notchWindow) : QWindow(&notchWindow), owner_(owner)
    {
        makeRasterOverlay(*this);
    }

    void present(const QImage& picture)
    {
        // Nothing is lost by returning: the painter has already stored the picture, and
        // exposeEvent presents it once the window is exposed.
        if (!isExposed()) {
            return;
        }
        if (!store_) {
            store_ = std::make_unique<QBackingStore>(this);
        }
        const QRect all(QPoint(), size());
        QRegion dirty;
        // After an expose event shown_ is a null image, so its size differs and the whole window
        // is painted. Equal sizes are also what lets the loop below read both images at the same
        // coordinates.
        if (store_->size() != all.size() || shown_.size() != picture.size()) {
            store_->resize(all.size());
            dirty = all;
        } else {
            // Only the columns whose pixels differ.
            int left = picture.width();
            // Stays -1 when no pixel differs, which ends the call below without a flush.
            int right = -1;
            for (int y = 0; y < picture.height(); ++y) {
                // Reading the line as QRgb relies on the 32-bit format that render gives its
                // images.
                const auto* now = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                const auto* before = reinterpret_cast<const QRgb*>(shown_.constScanLine(y));
                for (int x = 0; x < picture.width(); ++x) {
                    if (now[x] != before[x]) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            if (right < 0) {
                return;
            }
            const double ratio = picture.devicePixelRatio();
            // From pixels back to points, rounded outwards so that no changed column is cut. At
            // ratio 2, columns 31 to 40 are the points 15.5 to 20.5, and 15 to 21 is repainted.
            dirty = QRectF(left / ratio, 0, (right - left + 1) / ratio, all.height()).toAlignedRect() & all;
        }
        shown_ = picture;
        store_->beginPaint(dirty);
        {
            // The inner block ends the painter before endPaint, as the backing store requires.
            QPainter painter(store_->paintDevice());
            // Replaces the old pixels instead of blending over them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setClipRegion(dirty);
            painter.drawImage(QPointF(), picture);
        }
        store_->endPaint();
        store_->flush(dirty);
        ++owner_.repaints_;
        qCDebug(systemActivity) << "repaint" << dirty.boundingRect();
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        // Comes both when the window is exposed and when it is hidden: hiding frees the buffer,
        // and exposing starts from an empty one and paints everything.
        store_.reset();
        shown_ = QImage();
        if (isExposed()) {
            present(owner_.picture_);
        }
    }

private:
    SystemActivityPainter& owner_;
    std::unique_ptr<QBackingStore> store_;
    QImage shown_;
};

SystemActivityPainter::SystemActivityPainter(QQuickItem& rootView, SystemDisplayFacade& display)
    : QObject(&rootView), root_(rootView), display_(display)
{
    place_ = itemNamed(&root_, QStringLiteral("systemActivityPlace"));
    for (const char* property : {"showsSystemActivity", "shapeMoving"}) {
        // The properties belong to the QML root and are known only by name, so the connection is
        // made by name too; check has to remain a slot for it.
        QQmlProperty(&root_, QLatin1String(property)).connectNotifySignal(this, SLOT(check()));
    }
    if (place_) {
        connect(place_, &QQuickItem::opacityChanged, this, &SystemActivityPainter::check);
        connect(place_, &QQuickItem::visibleChanged, this, &SystemActivityPainter::check);
    }
    if (QQuickWindow* window = root_.window()) {
        connect(window, &QWindow::visibleChanged, this, &SystemActivityPainter::check);
    }
    connect(&display_, &SystemDisplayFacade::latestChanged, this, &SystemActivityPainter::latestChanged);
    // The activity may already be resting, and then no signal would come to start the painting.
    check();
}

// window_ is null if the notch window went first and took its child along; the delete then does
// nothing.
SystemActivityPainter::~SystemActivityPainter()
{
    // Only the root view's end takes the painter along, so nothing is handed back to the scene: the facade
    // and the views' engine may already be gone, and a signal then reaches freed bindings.
    delete window_;
}

void SystemActivityPainter::check()
{
    QQuickWindow* window = root_.window();
    // Without a place the activity never rests. During a fade the opacity signal comes again and
    // again; painting_ makes begin and end run only at the change from one state to the other.
    const bool rests = window && window->isVisible() && place_ && place_->isVisible() && place_->opacity() >= 1
                       && root_.property("showsSystemActivity").toBool() && !root_.property("shapeMoving").toBool();
    if (rests && !painting_) {
        begin();
    } else if (!rests && painting_) {
        end();
    }
}

void SystemActivityPainter::begin()
{
    // check has made sure that there is a window.
    QQuickWindow& window = *root_.window();
    // Both sides of every view: the window spans the leading symbol to the trailing bar or percentage.
    // The places, sizes and colours stay while it rests; only the values change.
    QRectF frame;
    for (auto kind : {SystemActivity::Kind::volume, SystemActivity::Kind::brightness, SystemActivity::Kind::power}) {
        auto& parts = parts_[static_cast<std::size_t>(kind)];
        // Clears what an earlier rest left behind: a view not found now has empty rectangles,
        // which render skips.
        parts = {};
        if (QQuickItem* view = itemNamed(place_, QLatin1String(viewName(SystemDisplayFacade::kindName(kind))))) {
            parts = partsOf(*view);
            // All three kinds go into one frame, so the window keeps its place and size when the
            // latest activity changes from one kind to another.
            for (const char* part : {"symbol", "trailing"}) {
                if (QQuickItem* item = itemNamed(view, QLatin1String(part))) {
                    frame |= sceneRect(*item);
                }
            }
        }
    }
    // Nothing to cover: painting_ stays false, the scene goes on drawing, and the next check tries
    // again.
    if (frame.isEmpty()) {
        return;
    }
    // Window geometry is in whole points, so the frame is widened to them: 10.4 to 30.4 becomes
    // 9.4 to 31.4 with the fringe, then 9 to 32.
    frame_ = frame.adjusted(-fringe, -fringe, fringe, fringe).toAlignedRect();
    ratio_ = window.devicePixelRatio();
    if (!window_) {
        window_ = new SystemActivityWindow(*this, window);
    }
    window_->setGeometry(frame_.toRect());
    painting_ = true;
    display_.setPainted(true);
    // The picture has to be ready before show, because exposeEvent presents picture_.
    pictured_ = lookOf(display_.latest());
    picture_ = render(*pictured_);
    window_->show();  // painted whole when it is exposed
}

void SystemActivityPainter::end()
{
    // Cleared before the facade is told, so a latestChanged raised by that call would be ignored
    // here.
    painting_ = false;
    // The scene takes the latest values; until its next frame the notch window keeps these pixels.
    display_.setPainted(false);
    if (window_) {
        // The window object is kept for the next begin; only its buffer goes, in exposeEvent.
        window_->hide();
    }
}

void SystemActivityPainter::latestChanged()
{
    // While the activity does not rest the scene draws the values, and begin fetches the latest
    // ones itself.
    if (!painting_) {
        return;
    }
    Look look = lookOf(display_.latest());
    if (look == pictured_) {
        return;
    }
    pictured_ = std::move(look);
    picture_ = render(*pictured_);
    if (window_) {
        window_->present(picture_);
    }
}

const QImage& SystemActivityPainter::symbol(const QString& id, QSize pixels) const
{
    // Made once each: the provider reads and renders the SVG on every request.
    const QString key = id + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x')
                        + QString::number(pixels.height());
    auto it = symbols_.find(key);
    if (it == symbols_.end()) {
        QSize size;
        // The id holds the symbol's name and colour and the key adds the size, so a new colour or
        // size makes a new image. The reference returned may end with the next insertion; render
        // draws from it at once.
        it = symbols_.insert(key, SymbolImageProvider().requestImage(id, &size, pixels));
    }
    return *it;
}

// An item that is not found leaves its rectangle empty, and render then leaves that part out; this
// is how one struct serves views with different parts.
SystemActivityPainter::Parts SystemActivityPainter::partsOf(QQuickItem& view)
{
    Parts parts;
    auto colorOf = [](const QQuickItem* item, const char* property) {
        return item ? item->property(property).value<QColor>() : QColor();
    };
    if (QQuickItem* symbol = itemNamed(&view, QStringLiteral("symbol"))) {
        parts.symbol = sceneRect(*symbol);
        parts.symbolPixels = symbol->property("sourceSize").toSize();
        parts.symbolColor = colorOf(symbol, "color");
    }
    if (QQuickItem* bar = itemNamed(&view, QStringLiteral("levelBar"))) {
        parts.bar = sceneRect(*bar);
        parts.trackColor = colorOf(itemNamed(bar, QStringLiteral("levelTrack")), "color");
        parts.fillColor = colorOf(bar, "fillColor");
        parts.overdrivenColor = colorOf(bar, "overdrivenColor");
    }
    if (QQuickItem* charge = itemNamed(&view, QStringLiteral("batteryCharge"))) {
        // Takes `inner` for the width, not the item's own: lookOf scales this width by the charge,
        // so it has to be that of a full battery. x and y are relative to the parent, hence the
        // mapping through it.
        parts.charge = charge->parentItem()->mapRectToScene(
            QRectF(charge->x(), charge->y(), charge->property("inner").toDouble(), charge->height()));
        parts.chargingColor = colorOf(charge, "chargingColor");
        parts.batteryColor = colorOf(charge, "batteryColor");
    }
    if (QQuickItem* bolt = itemNamed(&view, QStringLiteral("batteryBolt"))) {
        parts.bolt = sceneRect(*bolt);
        parts.boltPixels = bolt->property("sourceSize").toSize();
        parts.boltColor = colorOf(bolt, "color");
    }
    if (QQuickItem* percent = itemNamed(&view, QStringLiteral("percent"))) {
        parts.percent = sceneRect(*percent);
        parts.percentColor = colorOf(percent, "color");
        parts.percentFont = percent->property("font").value<QFont>();
    }
    return parts;
}

SystemActivityPainter::Look SystemActivityPainter::lookOf(const SystemActivity& activity) const
{
    const Parts& parts = parts_[static_cast<std::size_t>(activity.kind)];
    // Both fills are worked out for every kind; a part the view lacks is 0 wide and gives 0. On a
    // bar 40 points wide at ratio 2, levels 0.501 and 0.504 both round to 40 of 80 pixels, so the
    // bar is no reason to repaint.
    return {activity.kind,
            activity.symbolName(),
            SystemActivityGeometry::filled(parts.bar.width(), activity.barFill(), ratio_),
            SystemActivityGeometry::filled(parts.charge.width(), activity.barFill(), ratio_),
            activity.overdriven(),
            activity.charging,
            SystemDisplayFacade::percentText(activity)};
}

QImage SystemActivityPainter::render(const Look& look) const
{
    QImage image((frame_.size() * ratio_).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in points: a frame 23 points wide at ratio 2 is an image of 46
    // pixels. It must be set before the painter is opened on the image.
    image.setDevicePixelRatio(ratio_);
    // What lies under the activity is the notch's opaque black inside.
    image.fill(Qt::black);
    const Parts& parts = parts_[static_cast<std::size_t>(look.kind)];
    QPainter painter(&image);
    // The parts are in the notch window's coordinates, the image starts at the frame's corner.
    painter.translate(-frame_.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    auto capsule = [&](const QRectF& rect, const QColor& color) {
        painter.setBrush(color);
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    };
    if (!parts.symbol.isEmpty()) {
        painter.drawImage(parts.symbol, symbol(QString::fromStdString(look.symbol) + QLatin1Char('/')
                                                   + argb(parts.symbolColor),
                                               parts.symbolPixels));
    }
    if (!parts.bar.isEmpty()) {
        capsule(parts.bar, parts.trackColor);
        // An empty fill is left out, so only the track shows at level 0 or when muted.
        if (look.barFilled > 0) {
            capsule(QRectF(parts.bar.topLeft(), QSizeF(look.barFilled, parts.bar.height())),
                    look.overdriven ? parts.overdrivenColor : parts.fillColor);
        }
    }
    if (!parts.charge.isEmpty()) {
        if (look.chargeFilled > 0) {
            painter.setBrush(look.charging ? parts.chargingColor : parts.batteryColor);
            painter.setRenderHint(QPainter::Antialiasing, false);  // a rectangle on whole pixels, as the scene's
            painter.drawRect(QRectF(parts.charge.topLeft(), QSizeF(look.chargeFilled, parts.charge.height())));
            // Back on for the bolt and the text that follow.
            painter.setRenderHint(QPainter::Antialiasing);
        }
        if (look.charging && !parts.bolt.isEmpty()) {
            painter.drawImage(parts.bolt, symbol(QStringLiteral("bolt.fill/") + argb(parts.boltColor), parts.boltPixels));
        }
    }
    if (!parts.percent.isEmpty()) {
        // The pen is set only now, as the shapes above are drawn without an outline.
        painter.setPen(parts.percentColor);
        painter.setFont(parts.percentFont);
        painter.drawText(parts.percent, Qt::AlignRight | Qt::AlignVCenter, look.percent);
    }
    return image;
}

}  // namespace nolta
