#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>

#include "System/SystemActivity.h"

#include <array>
#include <optional>
#include <string>

class QPainter;
class QQuickItem;
class QQuickWindow;

namespace nolta {

class SystemActivityWindow;
class SystemDisplayFacade;

// While a system activity rests in the closed notch (shown, faded in, the shape not moving), it is painted
// with Qt's raster painter in a small window over it inside the notch window, and the scene is left as it
// was: a volume dragged repaints only that window, and only where its pixels changed. As soon as the activity
// no longer rests, the scene takes over with the latest values and the small window goes; the notch window
// keeps the last painted pixels until the scene's next frame, so neither hand-over shows a step.
// Places, sizes and colours are the scene's own items'; the values are the display's latest.
class SystemActivityPainter : public QObject {
    Q_OBJECT

public:
    SystemActivityPainter(QQuickItem& rootView, SystemDisplayFacade& display);
    ~SystemActivityPainter() override;

    bool painting() const { return painting_; }
    // What the window shows, in the notch window's pixels, and where it lies in the notch window.
    QImage picture() const { return picture_; }
    QRectF frame() const { return frame_; }
    int repaints() const { return repaints_; }

private slots:
    void check();

private:
    friend class SystemActivityWindow;

    void begin();
    void end();
    void latestChanged();
    // A view's parts in the notch window's coordinates, with their colours and font.
    struct Parts {
        QRectF symbol;
        QSize symbolPixels;
        QColor symbolColor;
        QRectF bar;
        QColor trackColor, fillColor, overdrivenColor;
        QRectF charge;
        QColor chargingColor, batteryColor;
        QRectF bolt;
        QSize boltPixels;
        QColor boltColor;
        QRectF percent;
        QColor percentColor;
        QFont percentFont;
    };
    static Parts partsOf(QQuickItem& view);
    // What a picture shows of an activity, in the window's pixels: activities alike in it paint alike, so a
    // change below a pixel of the bar (most steps of a dragged slider) paints nothing.
    struct Look {
        SystemActivity::Kind kind{};
        std::string symbol;
        double barFilled = 0;
        double chargeFilled = 0;
        bool overdriven = false;
        bool charging = false;
        QString percent;
        bool operator==(const Look&) const = default;
    };
    Look lookOf(const SystemActivity& activity) const;
    QImage render(const Look& look) const;
    const QImage& symbol(const QString& id, QSize pixels) const;

    QQuickItem& root_;
    SystemDisplayFacade& display_;
    QPointer<QQuickItem> place_;
    QPointer<SystemActivityWindow> window_;
    bool painting_ = false;
    QRectF frame_;
    double ratio_ = 1;
    QImage picture_;
    std::optional<Look> pictured_;  // what `picture_` shows
    int repaints_ = 0;
    mutable QHash<QString, QImage> symbols_;
    std::array<Parts, 3> parts_;  // by kind
};

}  // namespace nolta
