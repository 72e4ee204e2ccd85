/*
 * Filters a window's events so that moves arriving within one timer interval collapse into the
 * latest one. The timer marks the interval: while it runs, moves are stored, and each tick sends
 * the stored move or, if there is none, stops the timer. Events that depend on the pointer's
 * position flush the stored move first.
 */
#include "platform/linux/qt/PointerMoveCoalescer.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>

#include <cmath>

namespace nolta {

PointerMoveCoalescer::PointerMoveCoalescer(QWindow& window) : QObject(&window), window_(window)
{
    const QScreen* screen = window.screen();
    // A missing screen or a rate below 24 counts as 60 Hz. Rounding down gives 16 ms at 60 Hz and
    // 6 ms at 144 Hz.
    const double rate = screen && screen->refreshRate() >= 24 ? screen->refreshRate() : 60;
    intervalMs_ = int(std::floor(1000 / rate));
    window.installEventFilter(this);
}

PointerMoveCoalescer::~PointerMoveCoalescer() = default;

bool PointerMoveCoalescer::eventFilter(QObject* watched, QEvent* event)
{
    // A move sent by deliverWaiting passes through this filter again and must not be stored a
    // second time.
    if (watched != &window_ || delivering_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        if (!timer_.isActive()) {
            timer_.start(intervalMs_, Qt::PreciseTimer, this);
            return false;
        }
        // The event is valid only during this call, so a copy is kept; it replaces any earlier
        // one.
        waiting_.reset(static_cast<QMouseEvent*>(event->clone()));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Leave:
    case QEvent::Wheel:
    case QEvent::DragEnter:
        deliverWaiting();
        return false;
    default:
        return false;
    }
}

void PointerMoveCoalescer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId()) {
        return;
    }
    if (waiting_) {
        deliverWaiting();  // and keep the refresh's window open for the moves that follow
    } else {
        timer_.stop();
    }
}

void PointerMoveCoalescer::deliverWaiting()
{
    if (!waiting_) {
        return;
    }
    const std::unique_ptr<QMouseEvent> move = std::move(waiting_);
    delivering_ = true;
    QCoreApplication::sendEvent(&window_, move.get());
    delivering_ = false;
}

}  // namespace nolta
