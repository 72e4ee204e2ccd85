#pragma once

#include "Audio/AudioSpectrum.h"
#include "Audio/LevelMeter.h"
#include "base/Clock.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

// What the level bars show, as the meter's view reads it: each bar's vertical scale. While `playing`, every
// `frame()` (the view's timeline, run only then) reads the levels anew, at most 60 times a second; otherwise
// the bars rest at their floor.
class LevelMeterSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(QList<qreal> barScales READ barScales NOTIFY barScalesChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)

public:
    // Without a spectrum the idle pattern shows; without a clock the system's.
    LevelMeterSource(std::shared_ptr<const AudioSpectrum> spectrum, const Clock* clock, QObject* parent = nullptr);

    QList<qreal> barScales() const { return barScales_; }
    bool playing() const { return playing_; }
    void setPlaying(bool playing);

    Q_INVOKABLE void frame();

signals:
    void barScalesChanged();
    void playingChanged();

private:
    void show(const std::array<float, 4>& levels);

    std::shared_ptr<const AudioSpectrum> spectrum_;
    const Clock& clock_;
    LevelMeter::FramePacer pacer_;
    bool playing_ = false;
    QList<qreal> barScales_;
};

}  // namespace nolta
