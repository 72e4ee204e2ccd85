#include "ui/NowPlayingFacade.h"

#include "ui/ModelObservation.h"

namespace nolta {

NowPlayingFacade::NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, QObject* parent)
    : QObject(parent), nowPlaying_(std::move(nowPlaying))
{
    observeContinuously(
        alive_,
        [this] {
            previous_ = current_;
            current_ = {QString::fromStdString(nowPlaying_->title()), nowPlaying_->isPlaying()};
        },
        [this] {
            // Signals go out after the reading, outside the observation, so QML's reads register nowhere.
            if (previous_.title != current_.title) {
                emit titleChanged();
            }
            if (previous_.isPlaying != current_.isPlaying) {
                emit isPlayingChanged();
            }
        });
}

}  // namespace nolta
