#pragma once

#include "Audio/AudioSpectrum.h"
#include "Audio/LevelMeter.h"
#include "base/Clock.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

// What the level bars show, as the meter's view reads it: each bar's vertical scale. While `playing` and
// `shown`, measured levels show as each analysis publishes them, so the window redraws only for new values.
// The idle pattern moves by itself: only while it shows is `needsFrames` true, and then every `frame()` (the
// view's timeline) reads it anew, at most 60 times a second. Not playing, the bars rest at their floor; not
// shown, they keep what they showed.
// While `painted` (the closed notch at rest paints the bars itself), the view's bars keep what they showed and
// its timeline stands still; `levels()` is then what the bars show now, and `levelsChanged` tells of new
// measured ones and of the switch between measured levels and the idle pattern.
class LevelMeterSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(QList<qreal> barScales READ barScales NOTIFY barScalesChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool needsFrames READ needsFrames NOTIFY needsFramesChanged)

public:
    // Without a spectrum the idle pattern shows; without a clock the system's.
    LevelMeterSource(std::shared_ptr<const AudioSpectrum> spectrum, const Clock* clock, QObject* parent = nullptr);
    ~LevelMeterSource() override;

    QList<qreal> barScales() const { return barScales_; }
    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    bool shown() const { return shown_; }
    void setShown(bool shown);
    bool needsFrames() const { return needsFrames_; }

    Q_INVOKABLE void frame();

    // `barPixels`: the painted bars' height at full scale in device pixels, so that only analyses that move
    // one of them reach the main thread.
    void setPainted(bool painted, double barPixels = 0);
    // The levels to show at `now`: measured ones while sound is recent, else the idle pattern; zeros while
    // not playing.
    std::array<float, 4> levels(Instant now) const;
    // Whether `levels` shows the idle pattern, which moves by itself.
    bool showsIdle() const { return playing_ && !measured_; }
    const Clock& clock() const { return clock_; }

signals:
    void barScalesChanged();
    void playingChanged();
    void shownChanged();
    void needsFramesChanged();
    void levelsChanged();

private:
    // Reads the spectrum; the idle pattern only for a frame of the timeline.
    void refresh(bool timelineFrame);
    void show(const std::array<float, 4>& levels);
    void setNeedsFrames(bool needs);

    std::shared_ptr<const AudioSpectrum> spectrum_;
    const Clock& clock_;
    LevelMeter::FramePacer pacer_;
    bool playing_ = false;
    bool shown_ = true;
    bool needsFrames_ = false;
    bool painted_ = false;
    bool measured_ = false;
    std::array<float, 4> measuredLevels_{};
    QList<qreal> barScales_;
    int watch_ = 0;
    // Measured levels hold only while sound is recent: should the analyses stop coming, this ends them.
    QTimer signalExpiry_;
};

}  // namespace nolta
