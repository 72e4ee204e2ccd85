/*
 * Exposes a shared now-playing model to QML as read-only, notifying properties plus a few
 * commands. Each property is backed by a Mirrored field made from a change signal and a lambda
 * that reads the model; the getters return that field, and the constructor starts the mirror once
 * all the fields exist. elapsedNow() goes round the mirror and asks the model at each call,
 * because the position moves on with the clock.
 */
#pragma once

#include "Music/NowPlaying.h"
#include "ui/ArtworkImageProvider.h"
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
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY artistChanged)
    Q_PROPERTY(QString album READ album NOTIFY albumChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QString artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
    Q_PROPERTY(int pid READ pid NOTIFY pidChanged)
    Q_PROPERTY(double elapsedAnchor READ elapsedAnchor NOTIFY elapsedAnchorChanged)
    Q_PROPERTY(double anchorDate READ anchorDate NOTIFY anchorDateChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY badgeChanged)

public:
    // `nowPlaying` is dereferenced without a check and must not be null. The two raw pointers are
    // not owned and must stay valid as long as the facade uses them; either may be null. Without
    // `applications` the badge is empty and activatePlayer() does nothing; without
    // `musicApplication` openMusicApplication() does nothing.
    explicit NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, RunningApplications* applications = nullptr,
                              MusicApplicationLauncher* musicApplication = nullptr, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString artist() const { return artist_; }
    QString album() const { return album_; }
    double duration() const { return duration_; }
    bool isPlaying() const { return isPlaying_; }
    QString artwork() const { return artwork_; }
    QColor accent() const { return accent_; }
    int pid() const { return pid_; }
    double elapsedAnchor() const { return elapsedAnchor_; }
    double anchorDate() const { return anchorDate_; }
    QString badge() const { return badge_; }

    // The playback position now.
    Q_INVOKABLE double elapsedNow() const;
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seek(double to);
    Q_INVOKABLE void previousTrack();
    Q_INVOKABLE void nextTrack();
    // Brings the playing application to the front, if there is one.
    Q_INVOKABLE void activatePlayer();
    Q_INVOKABLE void openMusicApplication();

signals:
    void titleChanged();
    void artistChanged();
    void albumChanged();
    void durationChanged();
    void isPlayingChanged();
    void artworkChanged();
    void accentChanged();
    void pidChanged();
    void elapsedAnchorChanged();
    void anchorDateChanged();
    void badgeChanged();

private:
    QString badgeOf(std::int32_t pid) const;

    using F = NowPlayingFacade;
    // These three stand ahead of the mirror because members are built in declaration order and
    // destroyed in reverse: the lambdas below reach them through `this`, so they must exist first
    // and go last.
    std::shared_ptr<NowPlaying> nowPlaying_;
    RunningApplications* applications_;
    MusicApplicationLauncher* musicApplication_;
    // Has to precede the mirrored fields, whose initializers call mirror_.of().
    ModelMirror mirror_{this};
    Mirrored<QString> title_ = mirror_.of(&F::titleChanged, [this] { return QString::fromStdString(nowPlaying_->title()); });
    Mirrored<QString> artist_ = mirror_.of(&F::artistChanged, [this] { return QString::fromStdString(nowPlaying_->artist()); });
    Mirrored<QString> album_ = mirror_.of(&F::albumChanged, [this] { return QString::fromStdString(nowPlaying_->album()); });
    Mirrored<double> duration_ = mirror_.of(&F::durationChanged, [this] { return nowPlaying_->duration(); });
    Mirrored<bool> isPlaying_ = mirror_.of(&F::isPlayingChanged, [this] { return nowPlaying_->isPlaying(); });
    Mirrored<QString> artwork_ = mirror_.of(&F::artworkChanged, [this] { return artworkOf(nowPlaying_->artwork()); });
    Mirrored<QColor> accent_ = mirror_.of(&F::accentChanged, [this] { return qtColor(nowPlaying_->accent()); });
    Mirrored<int> pid_ = mirror_.of(&F::pidChanged, [this] { return int(nowPlaying_->pid()); });
    Mirrored<double> elapsedAnchor_ = mirror_.of(&F::elapsedAnchorChanged, [this] { return nowPlaying_->elapsedAnchor(); });
    // Reduced to a plain double, so that QML gets a number and not the model's own date type.
    Mirrored<double> anchorDate_ = mirror_.of(&F::anchorDateChanged, [this] { return nowPlaying_->anchorDate().absoluteSeconds(); });
    // Takes the pid from the model and not from pid_, so the result doesn't depend on which of the
    // two fields is refreshed first.
    Mirrored<QString> badge_ = mirror_.of(&F::badgeChanged, [this] { return badgeOf(nowPlaying_->pid()); });

    static QString artworkOf(const ImagePtr& image);
    static QColor qtColor(const Color& color);
};

}  // namespace nolta
