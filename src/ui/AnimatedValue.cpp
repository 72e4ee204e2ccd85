/*
 * Moves a number towards its target, frame by frame, and signals when it changes. setTarget() only
 * marks that a motion is due and starts the ticker; the next frame with time in it copies the
 * parameters into scheduled_, which becomes active_ once its delay is over. advanceTo() then
 * computes the value, and the ticker stops when neither motion is left. Before completion, or
 * under a WithoutAnimation, jump() goes straight to the target instead.
 */
#include "ui/AnimatedValue.h"

#include "base/TimingCurve.h"

#include <QAbstractAnimation>

#include <cmath>

namespace nolta {

namespace {

// A count and not a flag, so that guards can nest; it holds for the current thread alone.
thread_local int animationsDisabled = 0;

TimingCurve timingCurve(AnimatedValue::Curve curve)
{
    switch (curve) {
    case AnimatedValue::EaseInOut:
        return TimingCurve::easeInOut();
    case AnimatedValue::EaseOut:
        return TimingCurve::easeOut();
    default:
        return TimingCurve::linear();
    }
}

}  // namespace

// Runs on the animation driver's frames (vsync of the rendering window, or Qt's animation timer) while
// registered; a stopped animation costs no wakeups.
class AnimatedValue::Ticker final : public QAbstractAnimation {
public:
    explicit Ticker(AnimatedValue& owner) : owner_(owner) {}
    // -1 means no fixed length: the ticker runs until it is stopped.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override { owner_.frame(currentTime); }

private:
    AnimatedValue& owner_;
};

AnimatedValue::WithoutAnimation::WithoutAnimation() { ++animationsDisabled; }
AnimatedValue::WithoutAnimation::~WithoutAnimation() { --animationsDisabled; }

AnimatedValue::AnimatedValue(QObject* parent) : QObject(parent), ticker_(std::make_unique<Ticker>(*this)) {}

AnimatedValue::~AnimatedValue() { ticker_->stop(); }

// Targets set before this call jump, so the first bindings show their value without a motion.
void AnimatedValue::componentComplete() { complete_ = true; }

void AnimatedValue::setTarget(qreal target)
{
    // NaN differs from itself and would pass the comparison, then spread into the value, so
    // non-finite targets are dropped first.
    if (!std::isfinite(target) || target == target_) {
        return;
    }
    target_ = target;
    emit targetChanged();
    if (!complete_ || animationsDisabled > 0) {
        jump();
        return;
    }
    // A motion already under way goes on until the new one begins, so a retarget neither halts it
    // nor resets its speed.
    needsStart_ = true;
    setMoving(true);
    if (ticker_->state() != QAbstractAnimation::Running) {
        // A started animation counts its milliseconds from 0 again, while time_ runs on; without
        // this reset the first step would be negative.
        lastFrameMs_ = 0;
        ticker_->start();
    }
}

void AnimatedValue::jump()
{
    const double previous = state_.value;
    state_ = {target_, 0};
    active_.reset();
    scheduled_.reset();
    // Without this, a change still waiting for its first frame would be started by a later one.
    needsStart_ = false;
    ticker_->stop();
    publish(previous);
    setMoving(false);
}

void AnimatedValue::frame(int milliseconds)
{
    const double dt = (milliseconds - lastFrameMs_) / 1000.0;
    lastFrameMs_ = milliseconds;
    if (dt <= 0) {
        return;  // the call from start() itself: parameters may still be changing in this turn
    }
    const double previous = state_.value;
    const double frameStart = time_;
    time_ += dt;

    if (needsStart_) {
        needsStart_ = false;
        Motion motion;
        motion.curve = curve_;
        motion.response = response_;
        motion.dampingFraction = dampingFraction_;
        motion.duration = duration_;
        motion.to = target_;
        // The motion begins at the frame's start, so it gets the whole of its first frame. With
        // time_ at 2.000 and a 16 ms frame, begin is 2.000 and the value is computed for 2.016. A
        // negative delay counts as none.
        motion.begin = frameStart + std::max<double>(0, delay_);
        scheduled_ = motion;
    }
    if (scheduled_ && time_ >= scheduled_->begin) {
        // The old motion runs exactly up to the new one's begin, and the rest of the frame belongs
        // to the new one. With begin at 2.100 and a frame from 2.096 to 2.112, the old gets 4 ms
        // and the new 12 ms. A spring takes over state_ with its velocity; a timing curve uses
        // only the value, as `from`.
        advanceTo(scheduled_->begin);
        active_ = scheduled_;
        active_->from = state_.value;
        scheduled_.reset();
        advancedTo_ = active_->begin;
    }
    advanceTo(time_);

    publish(previous);
    // A motion waiting for its delay keeps the ticker running, though the value may rest
    // meanwhile.
    if (!active_ && !scheduled_) {
        ticker_->stop();
        setMoving(false);
    }
}

void AnimatedValue::advanceTo(double time)
{
    if (!active_) {
        advancedTo_ = time;
        return;
    }
    const double dt = time - advancedTo_;
    advancedTo_ = time;
    // This also keeps the division by dt further down from dividing by zero.
    if (dt <= 0) {
        return;
    }
    const Motion& motion = *active_;
    if (motion.curve == Spring) {
        const nolta::Spring spring(motion.response, motion.dampingFraction);
        state_ = spring.advanced(state_, motion.to, dt);
        if (spring.isSettled(state_, motion.to, tolerance_)) {
            // Lands exactly on the target. `motion` refers into active_, so it must be read before
            // the reset.
            state_ = {motion.to, 0};
            active_.reset();
        }
        return;
    }
    // A duration of 0 or less finishes at once. With begin 2.0 and duration 0.25, time 2.1 gives a
    // progress of 0.4.
    const double progress = motion.duration > 0 ? (time - motion.begin) / motion.duration : 1;
    if (progress >= 1) {
        state_ = {motion.to, 0};
        active_.reset();
        return;
    }
    const double value = motion.from + (motion.to - motion.from) * timingCurve(motion.curve).progress(progress);
    // Kept so that a spring taking over later starts with the motion's speed.
    state_ = {value, (value - state_.value) / dt};
}

void AnimatedValue::publish(double previousValue)
{
    if (state_.value != previousValue) {
        emit valueChanged();
    }
}

void AnimatedValue::setMoving(bool moving)
{
    if (moving_ != moving) {
        moving_ = moving;
        emit movingChanged();
    }
}

// Like the setters for response, damping, duration and delay, this starts nothing: a motion under
// way keeps the parameters it copied.
void AnimatedValue::setCurve(Curve curve)
{
    if (curve_ != curve) {
        curve_ = curve;
        emit curveChanged();
    }
}

void AnimatedValue::setResponse(qreal seconds)
{
    if (response_ != seconds) {
        response_ = seconds;
        emit responseChanged();
    }
}

void AnimatedValue::setDampingFraction(qreal fraction)
{
    if (dampingFraction_ != fraction) {
        dampingFraction_ = fraction;
        emit dampingFractionChanged();
    }
}

void AnimatedValue::setDuration(qreal seconds)
{
    if (duration_ != seconds) {
        duration_ = seconds;
        emit durationChanged();
    }
}

void AnimatedValue::setDelay(qreal seconds)
{
    if (delay_ != seconds) {
        delay_ = seconds;
        emit delayChanged();
    }
}

void AnimatedValue::setTolerance(qreal tolerance)
{
    // Zero, negative and NaN tolerances are refused and the old one stays. Unlike the other
    // parameters, it also affects a spring already moving.
    if (tolerance_ != tolerance && tolerance > 0) {
        tolerance_ = tolerance;
        emit toleranceChanged();
    }
}

}  // namespace nolta
