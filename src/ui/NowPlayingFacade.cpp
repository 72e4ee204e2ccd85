/*
 * Keeps a share of the NowPlaying object and starts mirror_ at once.
 */
#include "ui/NowPlayingFacade.h"

namespace nolta {

NowPlayingFacade::NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, QObject* parent)
    : QObject(parent), nowPlaying_(std::move(nowPlaying))
{
    mirror_.start();
}

}  // namespace nolta
