/*
 * Runs the capture against a real PulseAudio server that each test starts for itself, with pacat
 * as the sound source and pactl as the outside view. The PULSE_SERVER variable of the test process
 * ties them together: the capture, pacat and pactl all find the server through it, so it must be
 * set before any of them connects. The handlers store what arrives from the capture's thread in
 * fixture members, which the test body reads under a mutex or as atomics. A start is answered
 * through a promise, and a stop counts as done only after waitUntilIdle.
 */
#include "platform/linux/pulse/PulseAudioCapture.h"

#include <gtest/gtest.h>

#include <pulse/def.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nolta;
namespace fs = std::filesystem;

namespace {

// Polls on the calling thread, so a predicate that reads what the capture's thread writes must
// lock or use atomics itself. The predicate is tried before the clock is looked at, so a condition
// that already holds passes without sleeping.
template <class Predicate>
bool waitFor(Predicate done, std::chrono::seconds deadline = std::chrono::seconds(20))
{
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Starts `arguments` with stdout and stderr on the null device; returns its pid.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::pair<std::string, std::string>>& env = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so these variables reach the started program and leave the test
        // process as it was.
        for (const auto& [name, value] : env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const auto& a : arguments) {
            // The strings belong to the caller's vector and stay alive until execvp replaces the
            // process, so pointers into them are enough.
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the static destructors the child inherited,
        // among them the one that deletes the tone file the parent still uses.
        _exit(127);
    }
    return pid;
}

// Waits for the process after the signal, so it is gone and reaped on return. The pid then becomes
// -1, which makes a second call do nothing and keeps a reused pid from being signalled.
void end(pid_t& pid, int signal = SIGTERM)
{
    if (pid > 0) {
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// What a shell command printed; the test's PULSE_SERVER reaches it.
std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char chunk[4096];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) {
            text.append(chunk, n);
        }
        // Reading to the end and then pclose wait for the shell, so one command has finished
        // before the test sends the next.
        pclose(pipe);
    }
    return text;
}

// A plain connect tells a listening server from a socket file left on disk: the file alone refuses
// the connection.
bool connectable(const fs::path& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path holds 108 bytes on Linux, and snprintf would cut a longer path, so the server's
    // folder has to stay short.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// A PulseAudio user server of the test's own on a private socket, with one null sink "Lautsprecher".
struct PulseServer {
    fs::path dir;
    fs::path socketPath;
    pid_t pid = -1;

    PulseServer()
    {
        char name[] = "/tmp/nolta-pulse-XXXXXX";
        dir = mkdtemp(name);
        socketPath = dir / "native";
        fs::create_directories(dir / "runtime");
        fs::create_directories(dir / "home");
        // Changes the whole test process. Since the fixture builds a new server for each test,
        // this also undoes a PULSE_SERVER that an earlier test pointed elsewhere.
        setenv("PULSE_SERVER", ("unix:" + socketPath.string()).c_str(), 1);
    }
    ~PulseServer()
    {
        // The server is reaped before its folder is removed, so it can't write into the folder
        // meanwhile. The error code keeps remove_all from throwing out of a destructor.
        end(pid, SIGKILL);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // With -n the server loads no default script, only the two modules named here, and the
    // negative idle time keeps it running without clients. May be called again after kill(), on
    // the same socket path.
    bool start()
    {
        // The sink before the socket, so a client that can connect finds it.
        pid = spawn({"pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--disable-shm=yes", "-L",
                     "module-null-sink sink_name=Lautsprecher rate=48000 channels=2", "-L",
                     "module-native-protocol-unix auth-anonymous=1 socket=" + socketPath.string()},
                    {{"XDG_RUNTIME_DIR", (dir / "runtime").string()},
                     {"PULSE_RUNTIME_PATH", (dir / "runtime").string()},
                     {"HOME", (dir / "home").string()}});
        return waitFor([&] { return connectable(socketPath); });
    }
    void kill() { end(pid, SIGKILL); }
};

// A stereo 1 kHz tone of amplitude 0.5, 48 kHz float32, long enough for any test; removed at exit.
const fs::path& toneFile()
{
    // Built on first use and shared by later tests in the process. The pid in the name keeps test
    // programs that run side by side from overwriting each other's file.
    static const struct Tone {
        fs::path file = fs::temp_directory_path() / ("nolta-tone-" + std::to_string(getpid()) + ".raw");
        Tone()
        {
            std::ofstream out(file, std::ios::binary);
            for (int n = 0; n < 48000 * 30; ++n) {
                // 48 samples make one period, so the peak is hit exactly: n = 12 gives sin(pi / 2)
                // = 1 and a sample of 0.5.
                const float s = 0.5f * static_cast<float>(std::sin(2 * 3.141592653589793 * 1000 * n / 48000.0));
                out.write(reinterpret_cast<const char*>(&s), sizeof s);
                out.write(reinterpret_cast<const char*>(&s), sizeof s);
            }
        }
        ~Tone()
        {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    } tone;
    return tone.file;
}

// The server is declared before the capture, so PULSE_SERVER is set when the capture is built, and
// the capture is destroyed while the server still runs.
struct PulseAudioCaptureTest : ::testing::Test {
    PulseServer server;
    pid_t player = -1;
    PulseAudioCapture capture;

    std::mutex mutex;
    std::optional<AudioStreamFormat> format;
    std::set<std::thread::id> threads;
    std::atomic<int> callbacks{0};
    std::atomic<int> changes{0};
    float peak = 0;
    std::size_t bytes = 0;

    void SetUp() override { ASSERT_TRUE(server.start()); }
    void TearDown() override
    {
        // The handlers point into this fixture, so the capture must be idle before the members go
        // away.
        stopped();
        end(player);
    }

    // Asks for a start and waits for its answer, which must come from another thread.
    std::optional<AudioCaptureError> started()
    {
        // Shared with the handler, so an answer that comes after the timeout below still finds a
        // living promise. The handler may answer only once, as a second set_value throws.
        auto answer = std::make_shared<std::promise<std::optional<AudioCaptureError>>>();
        auto future = answer->get_future();
        auto h = handlers();
        h.onStarted = [answer, caller = std::this_thread::get_id()](std::optional<AudioCaptureError> error) {
            EXPECT_NE(std::this_thread::get_id(), caller);
            answer->set_value(error);
        };
        capture.start(std::move(h));
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the start never answered";
            // An error rather than an empty optional, because empty means the start succeeded and
            // ASSERT_FALSE(started()) would let the test go on.
            return AudioCaptureError{};
        }
        return future.get();
    }
    void stopped()
    {
        // stop() only queues the request; waitUntilIdle() makes it safe to compare counters or
        // look at the server afterwards.
        capture.stop();
        capture.waitUntilIdle();
    }

    void play(const std::string& sink = "Lautsprecher")
    {
        // Ends the former player first, so at most one runs and none is left unreaped when a test
        // plays again.
        end(player);
        player = spawn({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                        "--device=" + sink, toneFile().string()});
    }

    AudioCaptureHandlers handlers()
    {
        AudioCaptureHandlers h;
        h.onFormat = [this](const AudioStreamFormat& f) {
            std::lock_guard lock(mutex);
            format = f;
        };
        h.onBuffers = [this](AudioBufferList buffers) {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            for (const AudioBuffer& b : buffers) {
                // byteSize counts bytes while data is indexed in floats, so 7680 bytes are 1920
                // samples.
                for (std::size_t i = 0; i < b.byteSize / sizeof(float); ++i) {
                    peak = std::max(peak, std::abs(b.data[i]));
                }
                bytes += b.byteSize;
            }
            // Counted with the mutex held, so a reader holding it sees bytes and callbacks from
            // the same set of buffers.
            ++callbacks;
        };
        h.onDefaultOutputChanged = [this] { ++changes; };
        return h;
    }

    float peakSoFar()
    {
        std::lock_guard lock(mutex);
        return peak;
    }
};

TEST_F(PulseAudioCaptureTest, RecordsTheDefaultSinksMonitorAtItsOwnFormatWithoutTouchingTheSound)
{
    play();
    ASSERT_FALSE(started());
    {
        std::lock_guard lock(mutex);
        // The format must have been reported before the start was answered, as nothing waits for
        // it here.
        ASSERT_TRUE(format);
        EXPECT_EQ(format->sampleRate, 48000);
        EXPECT_EQ(format->channels, 2);
        EXPECT_TRUE(format->interleaved);
    }
    // The tone peaks at 0.5. The band from 0.45 here to 0.55 below shows that it arrives neither
    // attenuated nor amplified.
    ASSERT_TRUE(waitFor([&] { return peakSoFar() > 0.45f; })) << peakSoFar();
    ASSERT_TRUE(waitFor([&] { return callbacks > 20; }));
    {
        std::lock_guard lock(mutex);
        EXPECT_LT(peak, 0.55f);
        EXPECT_EQ(threads.size(), 1u);
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
        // About 20 ms per buffer (7680 bytes at 48 kHz stereo), not a trickle of tiny ones.
        const double perCallback = static_cast<double>(bytes) / callbacks;
        // Between 1920 and 30720 bytes, which is 5 to 80 ms; the wide range allows for uneven
        // scheduling.
        EXPECT_GT(perCallback, 7680 / 4.0);
        EXPECT_LT(perCallback, 7680 * 4.0);
    }

    // What the server shows: our stream on the sink's monitor, running; the player audible, unmuted.
    const std::string outputs = output("pactl list source-outputs");
    EXPECT_NE(outputs.find("media.name = \"Nolta Pegel\""), std::string::npos) << outputs;
    EXPECT_NE(outputs.find("Corked: no"), std::string::npos);
    EXPECT_NE(outputs.find("Mute: no"), std::string::npos);
    const std::string monitorIndex = output("pactl list short sources | awk '$2==\"Lautsprecher.monitor\"{print $1}'");
    // Checked first because two empty outputs would pass the comparison below. That comparison
    // also fails if a second recording stream adds a line.
    EXPECT_NE(output("pactl list short source-outputs | awk '{print $2}'"), "");
    EXPECT_EQ(output("pactl list short source-outputs | awk '{print $2}'"), monitorIndex);
    const std::string inputs = output("pactl list sink-inputs");
    EXPECT_NE(inputs.find("Mute: no"), std::string::npos);
    EXPECT_EQ(inputs.find("Corked: yes"), std::string::npos);

    stopped();
    const int after = callbacks;
    EXPECT_EQ(output("pactl list short source-outputs"), "");  // stopped: nothing left on the server
    // Gives a late callback time to show itself; the counter must stay where it was when the
    // capture became idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(callbacks, after);
}

TEST_F(PulseAudioCaptureTest, DefaultSinkChangeIsReportedOtherServerChangesAreNot)
{
    // Rate and channel count differ from the first sink, so the format alone tells which one is
    // recorded.
    output("pactl load-module module-null-sink sink_name=Kopfhoerer rate=44100 channels=1");
    ASSERT_FALSE(started());
    output("pactl set-default-source Kopfhoerer.monitor");  // a server change, not of the default sink
    output("pactl set-default-sink Lautsprecher");          // the same sink again
    output("pactl info");                                    // a round trip after both changes
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(changes, 0);

    output("pactl set-default-sink Kopfhoerer");
    ASSERT_TRUE(waitFor([&] { return changes > 0; }));
    output("pactl set-default-sink Lautsprecher");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(changes, 1);  // once per start: the owner rebuilds anyway

    // The rebuild the owner makes follows the new default with its own format.
    output("pactl set-default-sink Kopfhoerer");
    stopped();
    ASSERT_FALSE(started());
    std::lock_guard lock(mutex);
    EXPECT_EQ(format->sampleRate, 44100);
    EXPECT_EQ(format->channels, 1);
}

TEST_F(PulseAudioCaptureTest, WithoutAServerTheStartFailsAtOnce)
{
    // SIGKILL gives the server no chance to remove its socket file, so a connect finds the file
    // with nobody listening and is refused.
    server.kill();
    const auto error = started();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, PA_ERR_CONNECTIONREFUSED);
    std::lock_guard lock(mutex);
    EXPECT_FALSE(format);

    setenv("PULSE_SERVER", "unix:/nonexistent/nolta/native", 1);  // no socket at all
    const auto missing = started();
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->status, 0);
    stopped();
}

TEST_F(PulseAudioCaptureTest, ServerThatDiesEndsTheCallbacksAndARestartedOneIsRecordedAgain)
{
    play();
    ASSERT_FALSE(started());
    ASSERT_TRUE(waitFor([&] { return callbacks > 5; }));
    server.kill();
    end(player);
    // The first pause lets buffers already on their way arrive; only the second one is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int after = callbacks;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(callbacks, after);

    EXPECT_TRUE(started());  // still down
    stopped();
    ASSERT_TRUE(server.start());
    play();
    {
        std::lock_guard lock(mutex);
        // Without this the peak of the first recording would already satisfy the last check. The
        // capture is stopped here, so nothing raises it again before the start.
        peak = 0;
    }
    ASSERT_FALSE(started());
    EXPECT_TRUE(waitFor([&] { return peakSoFar() > 0.45f; }));
}

TEST_F(PulseAudioCaptureTest, AServerThatNeverAnswersHoldsNeitherTheCallerNorTheNextRequests)
{
    // A socket that takes connections into its backlog and never speaks.
    const fs::path silent = server.dir / "silent";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", silent.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes a connect from the backlog without accept(), so the client gets through
    // and then waits for a reply that never comes.
    ASSERT_EQ(listen(fd, 4), 0);
    setenv("PULSE_SERVER", ("unix:" + silent.string()).c_str(), 1);

    std::atomic<bool> answered{false};
    std::atomic<int> status{0};
    auto h = handlers();
    h.onStarted = [&](std::optional<AudioCaptureError> error) {
        // Stored before answered, so whoever sees answered as true also reads the final status.
        status = error ? error->status : 0;
        answered = true;
    };
    capture.start(std::move(h));
    EXPECT_FALSE(answered);  // returned while the set-up still waits for the server
    capture.stop();          // queued behind the start, not blocking either
    EXPECT_FALSE(answered);
    // The stop queued behind it must not swallow the answer to the start. The 20 s of waitFor have
    // to exceed the capture's own timeout.
    ASSERT_TRUE(waitFor([&] { return answered.load(); }));
    EXPECT_EQ(status, PA_ERR_TIMEOUT);
    // The handler refers to local variables of this test, so the capture must be done with it
    // before they go out of scope.
    capture.waitUntilIdle();
    close(fd);

    // The real server again: the next start works.
    setenv("PULSE_SERVER", ("unix:" + server.socketPath.string()).c_str(), 1);
    play();
    ASSERT_FALSE(started());
    EXPECT_TRUE(waitFor([&] { return peakSoFar() > 0.45f; }));
}

}  // namespace
