#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// A periodic redraw for views whose content moves with time: `tick` every `interval` seconds while
// `running`. Unlike QML's Timer it runs on a plain timer, not on the animation clock, so it wakes the
// program only at its own interval and not at every frame.
class Timeline : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit Timeline(QObject* parent = nullptr);

    qreal interval() const { return timer_.interval() / 1000.0; }
    void setInterval(qreal seconds);
    bool running() const { return timer_.isActive(); }
    void setRunning(bool running);

signals:
    void tick();
    void intervalChanged();
    void runningChanged();

private:
    QTimer timer_;
};

}  // namespace nolta
