#pragma once

#include "Music/ArtworkFetcher.h"
#include "Music/RelayCommandLine.h"
#include "base/Clock.h"
#include "base/Color.h"
#include "base/Image.h"
#include "base/MainQueue.h"
#include "base/Observation.h"
#include "platform/ChildProcess.h"
#include "platform/MediaCommands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nolta {

class Settings;
class HttpClient;
class ImageCodec;
class PlayerArtworkAddress;
class RunningApplications;
class TaskQueue;
struct RelayLine;

// The services the model reaches: time, the main queue, the relay process, the cover decoder and what
// the artwork fetcher needs to find covers the relay did not bring.
struct NowPlayingPlatform {
    const Clock& clock;
    MainQueue& mainQueue;
    ChildProcessLauncher& processes;
    const ImageCodec& imageCodec;
    TaskQueue& coverQueue;  // decodes covers and works out their accent, off the main thread
    HttpClient& http;
    PlayerArtworkAddress& playerArtwork;
    const Settings& settings;
    const RunningApplications& applications;  // the playing application's bundle id, from its pid
    MediaCommands& mediaCommands;              // what the controls send to the playing application
    RelayCommandLine relay;
    std::function<void(const std::string&)> log = {};  // the fetcher's lines; the file log when empty
};

// The observable model of what the desktop is playing, fed line by line by the relay process. Between
// lines it extrapolates the playback position from an anchor; for a moment after a user command it trusts
// its own state over the relay's. Main thread only; lives in a shared_ptr (callbacks hold it weakly).
class NowPlaying : public std::enable_shared_from_this<NowPlaying> {
public:
    static constexpr double optimisticWindow = 1.5;  // seconds a command outweighs the relay's reports
    static constexpr double restartDelay = 2.0;      // seconds from the relay's end to the next start
    // A relay line longer than this is discarded up to its newline, so the buffer stays bounded.
    static constexpr std::size_t maxLineBytes = 64u << 20;
    static constexpr int artworkMaxDimension = 1024;  // pixels; larger covers are scaled down on decode
    // The accent's mean runs over the cover decoded up to this size (64 MiB at most, for a moment on the
    // cover queue): every cover a store sells is whole at it, where a scaled one is off by up to 2/255.
    static constexpr int accentMaxDimension = 4096;
    static constexpr double fallbackArtworkDelay = 0.8;  // seconds from a track change to the fallback fetch

    explicit NowPlaying(NowPlayingPlatform platform);

    const std::string& title() const { return title_.get(); }
    const std::string& artist() const { return artist_.get(); }
    const std::string& album() const { return album_.get(); }
    double duration() const { return duration_.get(); }
    bool isPlaying() const { return isPlaying_.get(); }
    const ImagePtr& artwork() const { return artwork_.get(); }
    Color accent() const { return accent_.get(); }
    std::int32_t pid() const { return pid_.get(); }
    double elapsedAnchor() const { return elapsedAnchor_.get(); }
    Instant anchorDate() const { return anchorDate_.get(); }
    double rate() const { return rate_.get(); }

    // The playback position at `at`, extrapolated from the anchor and clamped to 0…duration.
    double elapsed(Instant at) const;
    Instant now() const { return platform_.clock.now(); }

    // Starts the relay process unless one runs; restarts it 2 s after it ends, until stop().
    void start();
    // Asks the relay process to end and suppresses its restart.
    void stop();

    // Playback commands; both change the model at once and hold that state for the optimistic window.
    void togglePlayPause();
    void seek(double to);
    // Sends `command` to the playing application as it is, without trusting it over the relay for a while.
    void send(MediaCommand command);

    // Unobserved state: the identity of the current track ("artist|title", "" when nothing plays) and
    // whether its cover came in a relay line.
    const std::string& trackKey() const { return trackKey_; }
    bool artworkFromRelay() const { return artworkFromRelay_; }
    bool isRelayRunning() const { return process_ != nullptr; }
    // Relay output not yet ended by a newline.
    std::size_t bufferedByteCount() const { return buffer_.size(); }

    // Blocks until every fallback fetch asked so far has posted its completion. For tests.
    void waitForArtworkFetches() { artworkFetcher_->waitUntilIdle(); }

    // For tests and the model's own writers.
    void setTitle(std::string value) { title_.set(std::move(value)); }
    void setIsPlaying(bool value) { isPlaying_.set(value); }

private:
    void consume(std::string_view chunk);
    void bufferUnfinishedLine(std::string_view part);
    // `readable`: bytes from line.data() that may be read (see parseRelayLine).
    void readLine(std::string_view line, std::size_t readable);
    void apply(const RelayLine& line);
    void relayEnded(std::uint64_t launch);
    void resetBuffer();

    enum class CoverSource { relay, fallback };
    // Decodes `data` and works out its accent on the cover queue; the main thread then shows both if the
    // track is still `key` (and, for a fallback cover, no relay line has brought one meanwhile).
    void decodeCover(CoverBytes data, CoverSource source, std::string key);
    void coverDecoded(ImagePtr image, Color accent, CoverSource source, const std::string& key);
    // The fallback's result: a cover, or none, which clears the artwork and the accent.
    void setArtwork(CoverBytes data);
    // 0.8 s after a track change without a cover in its line, asks the artwork fetcher for one.
    void scheduleFallbackArtwork(const std::string& key);
    void cancelFallbackArtwork();
    std::optional<std::string> bundleID(std::int32_t pid) const;

    NowPlayingPlatform platform_;

    Observable<std::string> title_;
    Observable<std::string> artist_;
    Observable<std::string> album_;
    Observable<double> duration_{0.0};
    Observable<bool> isPlaying_{false};
    Observable<ImagePtr> artwork_;
    Observable<Color> accent_{Color::white()};
    Observable<std::int32_t> pid_{0};
    Observable<double> elapsedAnchor_{0.0};
    Observable<Instant> anchorDate_;
    Observable<double> rate_{1.0};

    std::unique_ptr<ChildProcess> process_;
    std::uint64_t launchCount_ = 0;
    std::uint64_t runningLaunch_ = 0;  // the launch `process_` came from; 0 without one
    std::shared_ptr<WorkItem> restartWork_;
    std::string buffer_;
    bool discardingLine_ = false;  // inside an overlong line, up to its newline
    bool stopping_ = false;
    Instant optimisticUntil_ = Instant::distantPast();
    std::string trackKey_;
    bool artworkFromRelay_ = false;
    std::shared_ptr<WorkItem> fallbackWork_;
    std::unique_ptr<ArtworkFetcher> artworkFetcher_;
};

}  // namespace nolta
