#include "Music/NowPlayingFacade.h"

#include "Music/AppIconImageProvider.h"
#include "Music/ArtworkImageProvider.h"
#include "platform/MusicApplicationLauncher.h"
#include "platform/RunningApplications.h"

namespace nolta {

NowPlayingFacade::NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, RunningApplications* applications,
                                   MusicApplicationLauncher* musicApplication, QObject* parent)
    : QObject(parent), nowPlaying_(std::move(nowPlaying)), applications_(applications),
      musicApplication_(musicApplication)
{
    mirror_.start();
}

QString NowPlayingFacade::artworkOf(const ImagePtr& image)
{
    return ArtworkImageProvider::urlFor(image);
}

QColor NowPlayingFacade::qtColor(const Color& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.opacity));
}

QString NowPlayingFacade::badgeOf(std::int32_t pid) const
{
    if (!applications_ || pid <= 0) {
        return {};
    }
    const auto application = applications_->application(pid);
    if (!application) {
        return {};
    }
    return AppIconImageProvider::urlFor(QString::fromStdString(application->iconName));
}

double NowPlayingFacade::elapsedNow() const
{
    return nowPlaying_->elapsed(nowPlaying_->now());
}

void NowPlayingFacade::togglePlayPause()
{
    nowPlaying_->togglePlayPause();
}

void NowPlayingFacade::seek(double to)
{
    nowPlaying_->seek(to);
}

void NowPlayingFacade::previousTrack()
{
    nowPlaying_->send(MediaCommand::PreviousTrack);
}

void NowPlayingFacade::nextTrack()
{
    nowPlaying_->send(MediaCommand::NextTrack);
}

void NowPlayingFacade::activatePlayer()
{
    const std::int32_t pid = nowPlaying_->pid();
    if (applications_ && pid > 0 && applications_->application(pid)) {
        applications_->activate(pid);
    }
}

void NowPlayingFacade::openMusicApplication()
{
    if (musicApplication_) {
        musicApplication_->open();
    }
}

}  // namespace nolta
