/*
 * Drives AudioSpectrum with a fake capture, a hand-moved clock and a main queue that runs only
 * when told, so each step of a start, an analysis or a stop can be checked by itself. The usual
 * order is start, run the queue so the answer is taken, advance the clock, deliver samples, then
 * read the snapshot. A start that is not followed by a queue run is still in flight. The log lines
 * are compared word for word, which also shows that nothing else was logged.
 */
#include "Audio/AudioSpectrum.h"
#include "support/FakeAudioCapture.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nolta;
using namespace nolta::testing;

namespace {

using Levels = std::array<float, 4>;

// Repeatable noise: the same seed gives the same samples, so a test can deliver one sound again or
// a different one by changing the seed.
std::vector<float> noise(std::size_t count, float amplitude, std::uint32_t seed = 1)
{
    std::vector<float> samples(count);
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits, which a float holds exactly, are divided by 2^23 to give 0 up to just
        // under 2, then shifted to −1 up to just under 1. The result never exceeds the amplitude
        // in magnitude.
        s = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return samples;
}

// Interleaves equal-length channels.
std::vector<float> interleave(const std::vector<std::vector<float>>& channels)
{
    std::vector<float> out;
    // The first channel sets the frame count, so the list must not be empty and no channel may be
    // shorter than the first.
    for (std::size_t f = 0; f < channels.front().size(); ++f) {
        for (const auto& channel : channels) {
            out.push_back(channel[f]);
        }
    }
    return out;
}

// One buffer per channel, its size in bytes. The buffers only point into `channels`, which
// therefore has to live through the delivery.
void deliverPlanar(FakeAudioCapture& capture, const std::vector<std::vector<float>>& channels)
{
    std::vector<AudioBuffer> buffers;
    for (const auto& channel : channels) {
        buffers.push_back({channel.data(), channel.size() * sizeof(float)});
    }
    capture.deliver(buffers);
}

// Members are destroyed in reverse order, so the fixture lets go of the spectrum before the
// capture, queue and clock it was created with. The queue takes the clock in its initialiser and
// has to follow it.
struct AudioSpectrumTest : ::testing::Test {
    LogCapture log;
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeAudioCapture capture;
    std::shared_ptr<AudioSpectrum> spectrum = AudioSpectrum::create({clock, queue, capture});

    // The clock moves only when a test advances it, so times in a snapshot can be compared
    // exactly.
    double now() const { return clock.now().absoluteSeconds(); }
};

// A stereo buffer of noise whose largest magnitude is 0.3541.
std::vector<float> loudStereo(std::size_t frames, std::uint32_t seed = 1)
{
    auto samples = interleave({noise(frames, 0.3f, seed), noise(frames, 0.3f, seed + 1)});
    // Sample 3 is the right channel of the second frame, so at least two frames are needed. The
    // noise stays within 0.3, which makes this the peak; being negative, it also shows that the
    // peak is taken by magnitude. The log rounds it to 0.354.
    samples[3] = -0.3541f;
    return samples;
}

TEST_F(AudioSpectrumTest, StartAndStopHappenOnceEachAndClearTheSnapshot)
{
    spectrum->start();
    queue.runPending();
    // Starting a running spectrum must not reach the capture again, hence the single start call
    // below.
    spectrum->start();
    queue.runPending();
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_EQ(capture.startCalls, 1);
    EXPECT_TRUE(capture.listening());
    auto snapshot = spectrum->snapshot();
    EXPECT_EQ(snapshot.startedAt, now());
    EXPECT_EQ(snapshot.lastCallback, 0);

    // Time has to pass between the start and the first analysis, or the levels would not have
    // moved from 0.
    clock.advance(0.05);
    capture.deliver(loudStereo(4096));
    snapshot = spectrum->snapshot();
    EXPECT_EQ(snapshot.lastCallback, now());
    EXPECT_EQ(snapshot.lastSignal, now());
    EXPECT_NE(snapshot.levels, Levels{});

    spectrum->stop();
    // The second stop must do nothing: the log below has one stop line for this run.
    spectrum->stop();
    EXPECT_FALSE(spectrum->isRunning());
    EXPECT_FALSE(capture.listening());
    snapshot = spectrum->snapshot();
    EXPECT_EQ(snapshot.levels, Levels{});
    EXPECT_EQ(snapshot.lastSignal, 0);
    EXPECT_EQ(snapshot.lastCallback, 0);
    EXPECT_EQ(snapshot.startedAt, 0);

    // Moves on so that the second run's start time differs from the first one's.
    clock.advance(1);
    spectrum->start();
    queue.runPending();
    snapshot = spectrum->snapshot();
    EXPECT_EQ(snapshot.startedAt, now());
    EXPECT_EQ(snapshot.lastCallback, 0);
    EXPECT_EQ(snapshot.levels, Levels{});
    spectrum->stop();

    // The second run received no buffers, so it has no line about sound between its start and its
    // stop.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                               "Ton: 1 Rückrufe, Spitze 0.354",
                               "Tap gestoppt",
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                               "Tap gestoppt",
                           }));
}

TEST_F(AudioSpectrumTest, StartAnswersThroughTheMainQueueAndAStopAbandonsOneInFlight)
{
    // The capture now keeps start and stop requests until the test finishes them, which opens the
    // gap between asking and being answered.
    capture.holdRequests = true;
    spectrum->start();
    spectrum->start();  // in flight: not asked twice
    EXPECT_EQ(capture.startCalls, 1);
    EXPECT_TRUE(spectrum->isStarting());
    EXPECT_FALSE(spectrum->isRunning());

    // Answered on the capture's thread; the tap runs only once the main queue has taken the answer.
    clock.advance(0.3);
    capture.finishRequests();
    EXPECT_TRUE(spectrum->isStarting());
    EXPECT_EQ(spectrum->snapshot().startedAt, 0);
    queue.runPending();
    EXPECT_TRUE(spectrum->isRunning());
    // The 0.3 s spent waiting are not part of the run: it counts from the answer, not from the
    // request.
    EXPECT_EQ(spectrum->snapshot().startedAt, now());

    // A stop before the capture has handled it: buffers it still delivers leave the cleared snapshot alone.
    spectrum->stop();
    // The stop request is still held, so the capture goes on delivering although the spectrum has
    // already stopped.
    capture.deliver(loudStereo(4096));
    auto snapshot = spectrum->snapshot();
    EXPECT_EQ(snapshot.lastCallback, 0);
    EXPECT_EQ(snapshot.levels, Levels{});
    capture.finishRequests();

    // A stop while a start is in flight: nothing ran, nothing to log; the late answer is ignored.
    spectrum->start();
    spectrum->stop();
    EXPECT_FALSE(spectrum->isStarting());
    capture.finishRequest();  // the start succeeds …
    capture.deliver(loudStereo(4096));
    // Runs the answer of the abandoned start, which must not bring the spectrum back to life.
    queue.runPending();
    EXPECT_FALSE(spectrum->isRunning());
    snapshot = spectrum->snapshot();
    EXPECT_EQ(snapshot.startedAt, 0);
    EXPECT_EQ(snapshot.lastCallback, 0);
    capture.finishRequest();  // … and is torn down by the stop after it
    EXPECT_FALSE(capture.running());

    // A restart right after a stop: the new start's answer counts, the old one's does not.
    spectrum->start();
    capture.finishRequests();
    queue.runPending();
    spectrum->stop();
    spectrum->start();
    // Finishes the held stop and then the new start, in that order, so the capture ends up
    // running.
    capture.finishRequests();
    queue.runPending();
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_TRUE(capture.running());

    // Three runs but only two stops, as the last run is still going. The abandoned start left no
    // line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                               "Tap gestoppt",
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                               "Tap gestoppt",
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                           }));
}

TEST_F(AudioSpectrumTest, StartLineShowsTheFormatAfterItsFallbacks)
{
    // A rate of zero, below zero or NaN becomes 48000 Hz, and a channel count below 1 becomes 1.
    // The interleaved flag is taken as given.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        AudioStreamFormat format;
        const char* line;
    } cases[] = {
        {{44100, 1, true}, "Tap gestartet: 44100.0 Hz, 1 Kanäle, interleaved=true"},
        {{22050.5, 6, false}, "Tap gestartet: 22050.5 Hz, 6 Kanäle, interleaved=false"},
        {{0, 0, true}, "Tap gestartet: 48000.0 Hz, 1 Kanäle, interleaved=true"},
        {{nan, 2, true}, "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true"},
        {{-96000, -3, false}, "Tap gestartet: 48000.0 Hz, 1 Kanäle, interleaved=false"},
    };
    for (const auto& c : cases) {
        // A log capture for each case, so that its expected lines are just its own start and stop.
        LogCapture lines;
        capture.format = c.format;
        spectrum->start();
        queue.runPending();
        spectrum->stop();
        EXPECT_EQ(lines.lines(), (std::vector<std::string>{c.line, "Tap gestoppt"}));
    }
}

TEST_F(AudioSpectrumTest, FailedStartLogsTheStatusAndLeavesNothingBehind)
{
    capture.failure = -6;
    spectrum->start();
    queue.runPending();
    EXPECT_FALSE(spectrum->isRunning());
    EXPECT_FALSE(capture.listening());
    EXPECT_EQ(spectrum->snapshot().startedAt, 0);
    spectrum->stop();  // not running: nothing to log

    // The same spectrum must be able to start after a failure, without being created anew.
    capture.failure.reset();
    spectrum->start();
    queue.runPending();
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Tap-Start fehlgeschlagen: TapError(status: -6)",
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                           }));
}

TEST_F(AudioSpectrumTest, EveryLayoutMixesDownToTheMeanOfItsChannels)
{
    // A sine on bin 100: silent below an amplitude of about 1.26e-4, so a sum in place of the mean shows.
    auto sine = [](float amplitude, std::size_t count) {
        std::vector<float> samples(count);
        for (std::size_t n = 0; n < count; ++n) {
            // One hundred full cycles in 4096 samples, so at 48000 Hz the tone is 100 × 48000 /
            // 4096 = 1171.875 Hz.
            samples[n] = amplitude * static_cast<float>(std::sin(2 * 3.141592653589793 * 100 * double(n) / 4096));
        }
        return samples;
    };
    const struct {
        const char* name;
        AudioStreamFormat format;
        std::function<void(FakeAudioCapture&, const std::vector<float>&)> deliver;
        bool opposite;  // the second channel carries the inverted signal
    } layouts[] = {
        {"mono", {48000, 1, true}, [](auto& c, const auto& s) { c.deliver(s); }, false},
        {"interleaved", {48000, 2, true}, [](auto& c, const auto& s) { c.deliver(interleave({s, s})); }, false},
        {"planar", {48000, 2, false}, [](auto& c, const auto& s) { deliverPlanar(c, {s, s}); }, false},
        {"interleaved, opposite", {48000, 2, true},
         [](auto& c, const auto& s) {
             auto inverted = s;
             for (float& x : inverted) x = -x;
             c.deliver(interleave({s, inverted}));
         },
         true},
        {"planar, opposite", {48000, 2, false},
         [](auto& c, const auto& s) {
             auto inverted = s;
             for (float& x : inverted) x = -x;
             deliverPlanar(c, {s, inverted});
         },
         true},
    };
    for (const auto& layout : layouts) {
        // At 1.1e-4 the mean is silent, but a sum of two channels, 2.2e-4, would be heard. At
        // 1.5e-4 the mean is heard, but half of it, 0.75e-4, would not be. At 0.5 opposite
        // channels must still cancel to silence.
        for (const float amplitude : {1.1e-4f, 1.5e-4f, 0.5f}) {
            // A new capture and tap for each case, so that no samples or signal time carry over
            // from the one before.
            FakeAudioCapture source;
            source.format = layout.format;
            auto tap = AudioSpectrum::create({clock, queue, source});
            tap->start();
            queue.runPending();
            clock.advance(0.02);
            layout.deliver(source, sine(amplitude, 4096));
            // A signal time of 0 means that no sound has been heard since the start.
            const bool sound = tap->snapshot().lastSignal != 0;
            EXPECT_EQ(sound, !layout.opposite && amplitude > 1.26e-4f) << layout.name << ", " << amplitude;
            tap->stop();
        }
    }
}

TEST_F(AudioSpectrumTest, OnlyWholeFramesArePushed)
{
    // 455 frames and a few stray bytes per callback: the 4096th sample arrives with the tenth callback.
    const auto channel = noise(455 + 1, 0.3f);
    // Both channels are the same, so their mean is the noise itself. The 456th frame is there only
    // to back the stray bytes with real memory.
    const auto stereo = interleave({channel, channel});
    // A stereo frame takes 8 bytes, so 5 more are no frame. Nine callbacks give 9 × 455 = 4095
    // samples, one short of an analysis; if the rest were rounded up to a frame, 9 × 456 = 4104
    // would trigger it one callback early.
    const AudioBuffer interleaved{stereo.data(), 455 * 8 + 5};
    // The channels end in different remainders, 2 and 3 bytes, yet both hold 455 whole samples.
    const AudioBuffer planar[] = {{channel.data(), 455 * 4 + 2}, {channel.data(), 455 * 4 + 3}};
    const struct {
        const char* name;
        bool interleaved;
        AudioBufferList buffers;
    } cases[] = {{"interleaved", true, {&interleaved, 1}}, {"planar", false, planar}};
    for (const auto& c : cases) {
        FakeAudioCapture source;
        source.format = {48000, 2, c.interleaved};
        auto tap = AudioSpectrum::create({clock, queue, source});
        tap->start();
        queue.runPending();
        for (int callback = 1; callback <= 10; ++callback) {
            clock.advance(0.01);
            source.deliver(c.buffers);
            EXPECT_EQ(tap->snapshot().lastSignal != 0, callback == 10) << c.name << ", callback " << callback;
        }
        tap->stop();
    }
}

TEST_F(AudioSpectrumTest, CallbackWithoutDataIsIgnored)
{
    spectrum->start();
    queue.runPending();
    const std::vector<float> samples(64, 0.5f);
    const AudioBuffer empty{samples.data(), 0};
    const AudioBuffer missing{nullptr, 256};
    // The second buffer is good, but a first one without data makes the whole callback count as
    // empty.
    const AudioBuffer afterMissing[] = {missing, {samples.data(), 256}};
    capture.deliver(AudioBufferList{});
    capture.deliver(AudioBufferList(&empty, 1));
    capture.deliver(AudioBufferList(afterMissing, 2));
    EXPECT_EQ(spectrum->snapshot().lastCallback, 0);
    spectrum->stop();
    // No line about sound either: an ignored callback does not count as the first one.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                                                     "Tap gestoppt"}));
}

TEST_F(AudioSpectrumTest, AnalysisIntervalIsCappedAtATenthOfASecond)
{
    // The first analysis moves every level from 0 towards 0.4 by 1 − e^(−dt/0.025).
    const struct {
        // Seconds from the start to the first delivery. 0.05 gives the exponent 2 and a level of
        // about 0.346. 3.0 is capped at 0.1, so the exponent is 4 and the level about 0.393;
        // uncapped it would be practically 0.4, far outside the tolerance. A negative gap counts
        // as 0 and leaves the levels at 0.
        double gap;
        float level;
    } cases[] = {
        {0.05, 0.4f * (1 - std::exp(-2.0f))},
        {3.0, 0.4f * (1 - std::exp(-4.0f))},
        {-10.0, 0.0f},  // a clock stepped back
    };
    for (const auto& c : cases) {
        FakeAudioCapture source;
        auto tap = AudioSpectrum::create({clock, queue, source});
        tap->start();
        queue.runPending();
        clock.advance(c.gap);
        source.deliver(loudStereo(4096));
        for (float level : tap->snapshot().levels) {
            EXPECT_NEAR(level, c.level, 1e-6f) << c.gap;
        }
        tap->stop();
    }
}

TEST_F(AudioSpectrumTest, SilenceUpdatesTheLevelsButNotTheSignalTime)
{
    spectrum->start();
    queue.runPending();
    clock.advance(0.05);
    capture.deliver(loudStereo(4096));
    const double signalAt = now();
    clock.advance(0.05);
    // 4096 stereo frames of zeros, enough for a whole analysis of silence.
    capture.deliver(std::vector<float>(2 * 4096, 0.0f));
    const auto snapshot = spectrum->snapshot();
    EXPECT_EQ(snapshot.lastSignal, signalAt);
    EXPECT_EQ(snapshot.lastCallback, now());
    EXPECT_GT(snapshot.levels[0], 0);
    // The bound is the level that the loud analysis reached from 0 after 0.05 s.
    EXPECT_LT(snapshot.levels[0], 0.4f * (1 - std::exp(-2.0f)));  // released and decayed
}

TEST_F(AudioSpectrumTest, WatchersHearOfNewLevelsOnTheMainQueueOnceForAllAnalysesBeforeThat)
{
    std::vector<Levels> seenA, seenB;
    const int a = spectrum->watchLevels([&] { seenA.push_back(spectrum->snapshot().levels); });
    const int b = spectrum->watchLevels([&] { seenB.push_back(spectrum->snapshot().levels); });
    spectrum->start();
    queue.runPending();

    // Still priming: no levels, nothing to hear of.
    capture.deliver(loudStereo(1024));
    queue.runPending();
    EXPECT_TRUE(seenA.empty());

    // Three analyses before the main thread runs: one call each, reading the newest levels.
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.02);
        // Each round has another seed, so the newest levels can be told from those of earlier
        // rounds.
        capture.deliver(loudStereo(4096, 10 + i));
    }
    EXPECT_TRUE(seenA.empty());
    queue.runPending();
    ASSERT_EQ(seenA.size(), 1u);
    // The watcher reads the snapshot when it is called, not when the analysis was made, so it sees
    // the last of the three.
    EXPECT_EQ(seenA[0], spectrum->snapshot().levels);
    EXPECT_EQ(seenB, seenA);

    // Silence is news as well; an ended watch hears nothing more, the other goes on.
    spectrum->unwatchLevels(a);
    clock.advance(0.02);
    capture.deliver(std::vector<float>(2 * 4096, 0.0f));
    queue.runPending();
    EXPECT_EQ(seenA.size(), 1u);
    EXPECT_EQ(seenB.size(), 2u);

    // Nobody watching: nothing is posted at all.
    spectrum->unwatchLevels(b);
    clock.advance(0.02);
    capture.deliver(loudStereo(4096, 20));
    queue.runPending();
    EXPECT_EQ(seenB.size(), 2u);
}

TEST_F(AudioSpectrumTest, WhileBarsArePaintedOnlyAnalysesThatMoveABarByAPixelAreAnnounced)
{
    int heard = 0;
    const int watch = spectrum->watchLevels([&] { ++heard; });
    spectrum->start();
    queue.runPending();
    capture.deliver(loudStereo(1024));
    // Runs the queue after each delivery; otherwise several announcements would merge into one
    // call and `heard` could not count them.
    const auto analyse = [&](const std::vector<float>& samples) {
        clock.advance(0.02);
        capture.deliver(samples);
        queue.runPending();
    };
    spectrum->announceOnlyChangedBars(18);
    // The same sound again and again: once the smoothing has settled the bars would not move, and nobody is
    // woken; the snapshot still follows every analysis.
    for (int i = 0; i < 30; ++i) {
        analyse(loudStereo(4096, 10));
    }
    const int settled = heard;
    // The first bars have to be announced, but far fewer than the 30 analyses, or nothing was held
    // back.
    EXPECT_GE(settled, 1);
    EXPECT_LT(settled, 10);
    const double signalBefore = spectrum->snapshot().lastSignal;
    for (int i = 0; i < 10; ++i) {
        analyse(loudStereo(4096, 10));
    }
    EXPECT_EQ(heard, settled);
    // A later signal time with an unchanged count shows that only the announcement is withheld,
    // not the analysis.
    EXPECT_GT(spectrum->snapshot().lastSignal, signalBefore);
    analyse(std::vector<float>(2 * 4096, 0.0f));  // silence moves the bars
    EXPECT_EQ(heard, settled + 1);
    // Not painted: every analysis is news again.
    spectrum->announceOnlyChangedBars(0);
    for (int i = 0; i < 3; ++i) {
        analyse(loudStereo(4096, 10));
    }
    // One call for the silence and one for each of the three analyses since.
    EXPECT_EQ(heard, settled + 4);
    spectrum->unwatchLevels(watch);
}

TEST_F(AudioSpectrumTest, DiagnosticLineAtTheFirstCallbackThenAtMostEveryThirtySeconds)
{
    spectrum->start();
    queue.runPending();
    // The five callbacks of this test hold 256 frames each, 1280 in all, so the lines about sound
    // come without a single analysis.
    capture.deliver(loudStereo(256));
    for (const double at : {10.0, 20.0, 30.0}) {  // 30 s is not more than 30 s
        clock.advance(10);
        auto quiet = std::vector<float>(512, 0.01f);
        quiet[7] = static_cast<float>(at) / 100.0f;  // the largest so far: 0.3 at 30 s
        capture.deliver(quiet);
    }
    clock.advance(0.5);
    // Now 30.5 s after the first line, so the second is due. It counts the callbacks at 10, 20, 30
    // and 30.5 s, and its peak is the 0.3 from 30 s: both start afresh after a line, or it would
    // show 5 and 0.354.
    capture.deliver(std::vector<float>(512, 0.02f));
    spectrum->stop();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                               "Ton: 1 Rückrufe, Spitze 0.354",
                               "Ton: 4 Rückrufe, Spitze 0.300",
                               "Tap gestoppt",
                           }));
}

TEST_F(AudioSpectrumTest, DefaultOutputChangeRebuildsARunningTapOnTheMainQueue)
{
    spectrum->start();
    queue.runPending();
    // Set before the change is reported, so the rebuilt tap picks up the new rate.
    capture.format = {44100, 2, true};
    capture.changeDefaultOutput();
    EXPECT_EQ(capture.startCalls, 1);  // not on the capture's thread
    queue.runPending();
    EXPECT_EQ(capture.startCalls, 2);
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_TRUE(capture.listening());
    EXPECT_EQ(spectrum->sampleRate(), 44100);

    // A change reported just before a stop finds nothing to rebuild.
    capture.changeDefaultOutput();
    // The rebuild is already queued here; when it runs it must find the spectrum stopped and leave
    // the capture alone.
    spectrum->stop();
    queue.runPending();
    EXPECT_EQ(capture.startCalls, 2);
    EXPECT_FALSE(spectrum->isRunning());

    // A rebuild logs a stop and a start like those of a caller.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
                               "Tap gestoppt",
                               "Tap gestartet: 44100.0 Hz, 2 Kanäle, interleaved=true",
                               "Tap gestoppt",
                           }));
}

}  // namespace
