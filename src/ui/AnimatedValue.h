#pragma once

#include "base/Spring.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace nolta {

// The one animation driver of Nolta's views: a number that follows `target` with a spring (by response
// and damping fraction, retargeted from its current value and velocity) or, for reduced motion, with a
// timing curve. It advances once per animation frame while it moves and stops its frame callback entirely
// once it has settled. Parameters are read when a change starts moving, so bindings that switch the
// animation together with the target take effect in the same change.
class AnimatedValue : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qreal target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool moving READ isMoving NOTIFY movingChanged)
    Q_PROPERTY(Curve curve READ curve WRITE setCurve NOTIFY curveChanged)
    Q_PROPERTY(qreal response READ response WRITE setResponse NOTIFY responseChanged)
    Q_PROPERTY(qreal dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY dampingFractionChanged)
    Q_PROPERTY(qreal duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(qreal delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(qreal tolerance READ tolerance WRITE setTolerance NOTIFY toleranceChanged)

public:
    enum Curve { Spring, EaseInOut, EaseOut, Linear };
    Q_ENUM(Curve)

    // While one of these lives, target changes jump instead of animating (a change nobody asked to animate).
    class WithoutAnimation {
    public:
        WithoutAnimation();
        ~WithoutAnimation();
        WithoutAnimation(const WithoutAnimation&) = delete;
        WithoutAnimation& operator=(const WithoutAnimation&) = delete;
    };

    explicit AnimatedValue(QObject* parent = nullptr);
    ~AnimatedValue() override;

    qreal target() const { return target_; }
    void setTarget(qreal target);
    qreal value() const { return state_.value; }
    bool isMoving() const { return moving_; }

    Curve curve() const { return curve_; }
    void setCurve(Curve curve);
    qreal response() const { return response_; }
    void setResponse(qreal seconds);
    qreal dampingFraction() const { return dampingFraction_; }
    void setDampingFraction(qreal fraction);
    qreal duration() const { return duration_; }
    void setDuration(qreal seconds);
    qreal delay() const { return delay_; }
    void setDelay(qreal seconds);
    qreal tolerance() const { return tolerance_; }
    void setTolerance(qreal tolerance);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void targetChanged();
    void valueChanged();
    void movingChanged();
    void curveChanged();
    void responseChanged();
    void dampingFractionChanged();
    void durationChanged();
    void delayChanged();
    void toleranceChanged();

private:
    class Ticker;
    struct Motion {
        Curve curve = Spring;
        double response = 0;
        double dampingFraction = 1;
        double duration = 0;
        double to = 0;
        double from = 0;
        double begin = 0;
    };

    void frame(int milliseconds);
    void advanceTo(double time);
    void jump();
    void publish(double previousValue);
    void setMoving(bool moving);

    qreal target_ = 0;
    Curve curve_ = Spring;
    qreal response_ = 0.55;
    qreal dampingFraction_ = 1;
    qreal duration_ = 0.25;
    qreal delay_ = 0;
    qreal tolerance_ = 0.001;

    SpringState state_;
    std::optional<Motion> active_;
    std::optional<Motion> scheduled_;  // waiting for its delay
    bool needsStart_ = false;
    bool complete_ = false;
    bool moving_ = false;
    double time_ = 0;         // seconds of frames seen
    double advancedTo_ = 0;   // how far the active motion has been computed
    int lastFrameMs_ = 0;
    std::unique_ptr<Ticker> ticker_;
};

}  // namespace nolta
