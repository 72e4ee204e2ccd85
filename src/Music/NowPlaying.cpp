#include "Music/NowPlaying.h"

#include "Music/MediaRemote.h"
#include "base/Base64.h"
#include "base/JsonFields.h"
#include "base/JsonReader.h"
#include "platform/ChildProcess.h"
#include "platform/ImageCodec.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace nolta {

namespace {

// Lines of a few hundred bytes keep the buffer small; after a cover line its memory is given back.
constexpr std::size_t retainedBufferCapacity = 1u << 20;

// "pid" as an integer, fraction dropped; a value no process id can have reads as none.
std::int32_t processId(const nlohmann::json& line)
{
    const auto value = JsonFields::number(line, "pid");
    if (!value) {
        return 0;
    }
    const double whole = std::trunc(*value);
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(whole);
}

}  // namespace

NowPlaying::NowPlaying(NowPlayingPlatform platform)
    : platform_(std::move(platform)), anchorDate_(platform_.clock.now())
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
        model.resetBuffer();  // a partial line of the ended process means nothing to the next one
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
            bufferPartialLine(chunk);
            return;
        }
        const std::string_view end = chunk.substr(0, newline);
        chunk.remove_prefix(newline + 1);

        if (discardingLine_) {
            discardingLine_ = false;  // the overlong line ends here
        } else if (buffer_.empty()) {
            readLine(end);
        } else if (buffer_.size() + end.size() <= maxLineBytes) {
            buffer_.append(end);
            readLine(buffer_);
            buffer_.clear();
        } else {
            buffer_.clear();
        }
        if (buffer_.capacity() > retainedBufferCapacity) {
            std::string().swap(buffer_);
        }
    }
}

void NowPlaying::bufferPartialLine(std::string_view part)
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

void NowPlaying::readLine(std::string_view line)
{
    const auto value = JsonReader::parse(line);
    if (value && value->is_object()) {
        apply(*value);
    }
}

void NowPlaying::apply(const nlohmann::json& line)
{
    using namespace JsonFields;
    const Instant now = platform_.clock.now();

    if (flag(line, "empty")) {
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

    title_.set(std::string(text(line, "title").value_or("")));
    artist_.set(std::string(text(line, "artist").value_or("")));
    album_.set(std::string(text(line, "album").value_or("")));
    duration_.set(number(line, "duration").value_or(0));
    pid_.set(processId(line));
    rate_.set(number(line, "rate").value_or(1.0));

    if (now > optimisticUntil_) {
        isPlaying_.set(flag(line, "playing"));
        elapsedAnchor_.set(number(line, "elapsed").value_or(0));
        const auto timestamp = number(line, "timestamp");
        anchorDate_.set(timestamp ? Instant::fromUnix(*timestamp) : now);
    }

    std::string key = artist_.peek() + "|" + title_.peek();
    if (key != trackKey_) {
        trackKey_ = std::move(key);
        artworkFromMediaRemote_ = false;
        scheduleFallbackArtwork(trackKey_);
    }

    const auto artwork = text(line, "artwork");
    if (!artwork || artwork->empty()) {
        return;  // "" says the cover went away; the current one stays
    }
    const auto bytes = Base64::decode(*artwork);
    if (!bytes) {
        return;
    }
    if (auto image = platform_.imageCodec.decode(*bytes, artworkMaxDimension)) {
        artworkFromMediaRemote_ = true;
        cancelFallbackArtwork();
        showArtwork(std::move(image), *bytes);
    }
}

// Artwork.

void NowPlaying::setArtwork(std::span<const std::uint8_t> data)
{
    showArtwork(data.empty() ? nullptr : platform_.imageCodec.decode(data, artworkMaxDimension), data);
}

void NowPlaying::showArtwork(ImagePtr image, std::span<const std::uint8_t> /*data: the accent's source*/)
{
    if (image) {
        artwork_.set(std::move(image));
        return;
    }
    artwork_.set(nullptr);
    accent_.set(Color::white());
}

void NowPlaying::scheduleFallbackArtwork(const std::string& /*key*/) {}

void NowPlaying::cancelFallbackArtwork()
{
    if (fallbackWork_) {
        fallbackWork_->cancel();
    }
}

// Playback commands.

void NowPlaying::togglePlayPause()
{
    const Instant now = platform_.clock.now();
    elapsedAnchor_.set(elapsed(now));
    anchorDate_.set(now);
    isPlaying_.set(!isPlaying_.peek());
    optimisticUntil_ = now + optimisticWindow;
    MediaRemote::send(MediaCommand::TogglePlayPause, pid_.peek());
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
    MediaRemote::setElapsedTime(to, pid_.peek());
}

}  // namespace nolta
