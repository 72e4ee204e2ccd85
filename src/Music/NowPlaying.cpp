#include "Music/NowPlaying.h"

#include "Music/AccentColor.h"
#include "Music/RelayLine.h"
#include "base/SerialQueue.h"
#include "platform/ChildProcess.h"
#include "platform/ImageCodec.h"
#include "platform/RunningApplications.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace nolta {

namespace {

// Lines of a few hundred bytes keep the buffer small; after a cover line its memory is given back.
constexpr std::size_t retainedBufferCapacity = 1u << 20;

}  // namespace

NowPlaying::NowPlaying(NowPlayingPlatform platform)
    : platform_(std::move(platform)), anchorDate_(platform_.clock.now()),
      artworkFetcher_(std::make_unique<ArtworkFetcher>(ArtworkFetcherPlatform{
          platform_.mainQueue, platform_.http, platform_.playerArtwork, platform_.settings, platform_.log}))
{
}

double NowPlaying::elapsed(Instant at) const
{
    const double length = duration_.get();
    if (length <= 0) {
        return 0;
    }
    double progress = 0;
    if (isPlaying_.get()) {
        const double speed = rate_.get();
        progress = speed > 0 ? (at - anchorDate_.get()) * speed : 0;
    }
    const double value = elapsedAnchor_.get() + progress;
    if (value <= 0) {
        return 0;
    }
    return value > length ? length : value;
}

// Relay process supervision.

void NowPlaying::start()
{
    stopping_ = false;
    if (process_) {
        return;
    }
    const RelayCommandLine& relay = platform_.relay;
    std::error_code error;
    if (relay.script.empty() || !std::filesystem::is_regular_file(relay.script, error)) {
        return;
    }

    const std::uint64_t launch = ++launchCount_;
    auto self = shared_from_this();
    ChildProcessHandlers handlers{
        weakly(self, [launch](NowPlaying& model, std::string_view chunk) {
            // Output of a process the model has let go of belongs to no stream it reads.
            if (model.runningLaunch_ == launch) {
                model.consume(chunk);
            }
        }),
        weakly(self, [launch](NowPlaying& model, ChildTermination) { model.relayEnded(launch); }),
    };
    process_ = platform_.processes.launch(relay.executable, {relay.script, relay.library}, std::move(handlers));
    if (process_) {
        runningLaunch_ = launch;
        resetBuffer();  // a new stream; whatever a stopped relay left unfinished is not part of it
    }
}

void NowPlaying::relayEnded(std::uint64_t launch)
{
    if (runningLaunch_ != launch) {
        return;  // stopped already
    }
    restartWork_ = platform_.mainQueue.postAfter(restartDelay, weakly(shared_from_this(), [launch](NowPlaying& model) {
        if (model.stopping_ || model.runningLaunch_ != launch) {
            return;
        }
        model.process_.reset();
        model.runningLaunch_ = 0;
        model.resetBuffer();  // an unfinished line of the ended process means nothing to the next one
        model.start();
    }));
}

void NowPlaying::stop()
{
    stopping_ = true;
    if (process_) {
        process_->terminate();
    }
    process_.reset();
    runningLaunch_ = 0;
    if (restartWork_) {
        restartWork_->cancel();
        restartWork_.reset();
    }
}

void NowPlaying::resetBuffer()
{
    std::string().swap(buffer_);
    discardingLine_ = false;
}

// Reading and applying lines.

void NowPlaying::consume(std::string_view chunk)
{
    while (!chunk.empty()) {
        const std::size_t newline = chunk.find('\n');
        if (newline == std::string_view::npos) {
            bufferUnfinishedLine(chunk);
            return;
        }
        const std::string_view end = chunk.substr(0, newline);
        const std::size_t readable = chunk.size();  // the rest of the chunk lies behind the line
        chunk.remove_prefix(newline + 1);

        if (discardingLine_) {
            discardingLine_ = false;  // the overlong line ends here
        } else if (buffer_.empty()) {
            readLine(end, readable);
        } else if (buffer_.size() + end.size() <= maxLineBytes) {
            buffer_.append(end);
            const std::size_t length = buffer_.size();
            buffer_.append(relayLinePadding, ' ');  // so the line is read where it lies
            readLine(std::string_view(buffer_.data(), length), buffer_.size());
            buffer_.clear();
        } else {
            buffer_.clear();
        }
        if (buffer_.capacity() > retainedBufferCapacity) {
            std::string().swap(buffer_);
        }
    }
}

void NowPlaying::bufferUnfinishedLine(std::string_view part)
{
    if (discardingLine_) {
        return;
    }
    if (buffer_.size() + part.size() > maxLineBytes) {
        std::string().swap(buffer_);
        discardingLine_ = true;
        return;
    }
    buffer_.append(part);
}

void NowPlaying::readLine(std::string_view line, std::size_t readable)
{
    if (const auto value = parseRelayLine(line, readable)) {
        apply(*value);
    }
}

void NowPlaying::apply(const RelayLine& line)
{
    const Instant now = platform_.clock.now();

    if (line.empty) {
        title_.set("");
        artist_.set("");
        album_.set("");
        duration_.set(0);
        isPlaying_.set(false);
        pid_.set(0);
        artwork_.set(nullptr);
        trackKey_.clear();
        cancelFallbackArtwork();
        return;
    }

    title_.set(line.title.value_or(""));
    artist_.set(line.artist.value_or(""));
    album_.set(line.album.value_or(""));
    duration_.set(line.duration.value_or(0));
    pid_.set(line.pid.value_or(0));
    rate_.set(line.rate.value_or(1.0));

    if (now > optimisticUntil_) {
        isPlaying_.set(line.playing);
        elapsedAnchor_.set(line.elapsed.value_or(0));
        anchorDate_.set(line.timestamp ? Instant::fromUnix(*line.timestamp) : now);
    }

    std::string key = artist_.peek() + "|" + title_.peek();
    if (key != trackKey_) {
        trackKey_ = std::move(key);
        artworkFromRelay_ = false;
        scheduleFallbackArtwork(trackKey_);
    }

    // No bytes for an "artwork" of "" (the cover went away: the current one stays) nor for one that is
    // not strict base64. Bytes that hold no picture change nothing either, which the decode finds out.
    if (line.artwork && !line.artwork->empty()) {
        decodeCover(std::make_shared<const std::vector<std::uint8_t>>(*line.artwork), CoverSource::relay, trackKey_);
    }
}

// Artwork.

void NowPlaying::decodeCover(CoverBytes data, CoverSource source, std::string key)
{
    // A large cover takes long to decode: never on the main thread.
    const ImageCodec& codec = platform_.imageCodec;
    MainQueue& mainQueue = platform_.mainQueue;
    platform_.coverQueue.async([&codec, &mainQueue, data = std::move(data), source, key = std::move(key),
                                weak = weak_from_this()]() mutable {
        // The accent from the whole picture; what is shown at most artworkMaxDimension square.
        ImagePtr image = codec.decode(*data, accentMaxDimension);
        const Color accent = image ? accentColor(image) : Color::white();
        if (image && std::max(image->width, image->height) > artworkMaxDimension) {
            image.reset();
            image = codec.decode(*data, artworkMaxDimension);
        }
        data.reset();
        mainQueue.post([weak = std::move(weak), image = std::move(image), accent, source, key = std::move(key)] {
            if (auto model = weak.lock()) {
                model->coverDecoded(image, accent, source, key);
            }
        });
    });
}

void NowPlaying::coverDecoded(ImagePtr image, Color accent, CoverSource source, const std::string& key)
{
    if (trackKey_ != key) {
        return;  // the cover of a track that has gone
    }
    if (source == CoverSource::relay) {
        if (!image) {
            return;  // a relay cover that is no picture changes nothing
        }
        artworkFromRelay_ = true;
        cancelFallbackArtwork();
    } else if (artworkFromRelay_) {
        return;  // a relay line brought the cover while this one was on its way
    }
    if (!image) {
        artwork_.set(nullptr);
        accent_.set(Color::white());
        return;
    }
    artwork_.set(std::move(image));
    accent_.set(accent);
}

void NowPlaying::setArtwork(CoverBytes data)
{
    if (data && !data->empty()) {
        decodeCover(std::move(data), CoverSource::fallback, trackKey_);
        return;
    }
    artwork_.set(nullptr);
    accent_.set(Color::white());
}

std::optional<std::string> NowPlaying::bundleID(std::int32_t pid) const
{
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto application = platform_.applications.application(pid);
    if (!application || application->bundleID.empty()) {
        return std::nullopt;
    }
    return application->bundleID;
}

void NowPlaying::scheduleFallbackArtwork(const std::string& key)
{
    cancelFallbackArtwork();
    ArtworkFetcher::Request request{std::nullopt, artist_.peek(), title_.peek(), album_.peek()};
    const std::int32_t pid = pid_.peek();
    fallbackWork_ = platform_.mainQueue.postAfter(
        fallbackArtworkDelay, weakly(shared_from_this(), [key, pid, asked = std::move(request)](NowPlaying& model) {
            if (model.trackKey_ != key || model.artworkFromRelay_) {
                return;
            }
            // Asked now rather than at the track change: a player that has just appeared is known by then.
            ArtworkFetcher::Request request = asked;
            request.bundleID = model.bundleID(pid);
            model.artworkFetcher_->fetch(std::move(request),
                                         weakly(model.shared_from_this(), [key](NowPlaying& m, CoverBytes bytes) {
                                             if (m.trackKey_ == key && !m.artworkFromRelay_) {
                                                 m.setArtwork(std::move(bytes));
                                             }
                                         }));
        }));
}

void NowPlaying::cancelFallbackArtwork()
{
    if (fallbackWork_) {
        fallbackWork_->cancel();
    }
    // A fetch already asked is no longer wanted either: left to run, it would hold up the next track's.
    artworkFetcher_->cancelAll();
}

// Playback commands.

void NowPlaying::togglePlayPause()
{
    const Instant now = platform_.clock.now();
    elapsedAnchor_.set(elapsed(now));
    anchorDate_.set(now);
    isPlaying_.set(!isPlaying_.peek());
    optimisticUntil_ = now + optimisticWindow;
    platform_.mediaCommands.send(MediaCommand::TogglePlayPause, pid_.peek());
}

void NowPlaying::seek(double to)
{
    if (!std::isfinite(to)) {
        return;  // no position to show or send
    }
    const Instant now = platform_.clock.now();
    elapsedAnchor_.set(to);
    anchorDate_.set(now);
    optimisticUntil_ = now + optimisticWindow;
    platform_.mediaCommands.setElapsedTime(to, pid_.peek());
}

void NowPlaying::send(MediaCommand command)
{
    platform_.mediaCommands.send(command, pid_.peek());
}

}  // namespace nolta
