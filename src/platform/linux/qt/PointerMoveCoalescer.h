#pragma once

#include <QBasicTimer>
#include <QObject>

#include <memory>

class QMouseEvent;
class QWindow;

namespace nolta {

// Hands a window's pointer moves on at most once per display refresh. Qt Quick looks for hover and pointer
// targets through the whole item tree on every move, and a mouse may report a thousand a second; a person
// sees no more than one per frame. The first move after a pause goes through at once, later ones within
// the same refresh wait and only the last of them is delivered; a press, a release or the pointer leaving
// delivers the waiting move first, so the order is kept.
class PointerMoveCoalescer final : public QObject {
public:
    // Filters `window`'s events for as long as both live.
    explicit PointerMoveCoalescer(QWindow& window);
    ~PointerMoveCoalescer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void deliverWaiting();

    QWindow& window_;
    int intervalMs_;
    QBasicTimer timer_;
    std::unique_ptr<QMouseEvent> waiting_;
    bool delivering_ = false;
};

}  // namespace nolta
