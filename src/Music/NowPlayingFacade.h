#pragma once

#include "Music/ArtworkImageProvider.h"
#include "Music/NowPlaying.h"
#include "ui/ModelObservation.h"

#include <QColor>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

class MusicApplicationLauncher;
class RunningApplications;

// NowPlaying as QML sees it. Getters return the mirrored values. `artwork` and `badge` are image
// addresses ("" for none); `anchorDate` is in seconds of the model's clock.
class NowPlayingFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    std::shared_ptr<NowPlaying> nowPlaying_;
    RunningApplications* applications_;
    MusicApplicationLauncher* musicApplication_;
    ModelMirror mirror_{this};

    NOLTA_MIRRORED(QString, title, QString::fromStdString(nowPlaying_->title()))
    NOLTA_MIRRORED(QString, artist, QString::fromStdString(nowPlaying_->artist()))
    NOLTA_MIRRORED(QString, album, QString::fromStdString(nowPlaying_->album()))
    NOLTA_MIRRORED(double, duration, nowPlaying_->duration())
    NOLTA_MIRRORED(bool, isPlaying, nowPlaying_->isPlaying())
    NOLTA_MIRRORED(QString, artwork, artworkOf(nowPlaying_->artwork()))
    NOLTA_MIRRORED(QColor, accent, qtColor(nowPlaying_->accent()))
    NOLTA_MIRRORED(int, pid, int(nowPlaying_->pid()))
    NOLTA_MIRRORED(double, elapsedAnchor, nowPlaying_->elapsedAnchor())
    NOLTA_MIRRORED(double, anchorDate, nowPlaying_->anchorDate().absoluteSeconds())
    NOLTA_MIRRORED(QString, badge, badgeOf(nowPlaying_->pid()))

public:
    explicit NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, RunningApplications* applications = nullptr,
                              MusicApplicationLauncher* musicApplication = nullptr, QObject* parent = nullptr);

    // The playback position now.
    Q_INVOKABLE double elapsedNow() const;
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seek(double to);
    Q_INVOKABLE void previousTrack();
    Q_INVOKABLE void nextTrack();
    // Brings the playing application to the front, if there is one.
    Q_INVOKABLE void activatePlayer();
    Q_INVOKABLE void openMusicApplication();

private:
    QString badgeOf(std::int32_t pid) const;
    static QString artworkOf(const ImagePtr& image);
    static QColor qtColor(const Color& color);
};

}  // namespace nolta
