/*
 * Turns change notifications and a steady poll into output lines, all on one GLib main loop. A
 * change reported by the source passes through the debounce to emit(), while the poll gets there
 * through tick(). emit() asks the source for a snapshot, the builder decides whether that gives a
 * line, and write() puts it out before control returns to the loop.
 */
#include "NowPlayingEmitter.h"

#include <glib.h>

#include <cerrno>
#include <cstdlib>

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

namespace nolta {

namespace {

// Runs `task` once on the main context after `delayMs`.
void runAfter(unsigned delayMs, std::function<void()> task)
{
    // The source owns the heap copy of the task: after the single run GLib removes the source and
    // calls the second lambda, which deletes it.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, delayMs,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

NowPlayingEmitter::NowPlayingEmitter(int outputFd)
    : outputFd_(outputFd),
      debounce_(
          debounceMs, runAfter, [] { return static_cast<std::uint64_t>(g_get_monotonic_time() / 1000); },
          [this] { emit(); })
{
}

void NowPlayingEmitter::run()
{
    // Recorded now: a desktop's service manager adopts orphans, so the parent id need not become 1.
    parent_ = ::getppid();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Without its bus the relay has nothing to report; the program starts a new one.
    source_ = MprisNowPlayingSource::connect([this] { debounce_.notify(); }, [loop] { g_main_loop_quit(loop); });
    if (!source_) {
        g_main_loop_unref(loop);
        return;
    }
    const guint poll = g_timeout_add_full(G_PRIORITY_DEFAULT, pollIntervalMs,
                       [](gpointer self) -> gboolean {
                           static_cast<NowPlayingEmitter*>(self)->tick();
                           return G_SOURCE_CONTINUE;
                       },
                       this, nullptr);
    // Reports the present state at once instead of after the first poll interval.
    tick();

    g_main_loop_run(loop);
    // The timeout holds a bare pointer to this object, so it must not stay on the context once
    // run() returns.
    g_source_remove(poll);
    g_main_loop_unref(loop);
    source_.reset();
}

void NowPlayingEmitter::tick()
{
    if (::getppid() != parent_) {
        ::_exit(0);
    }
    emit();
}

void NowPlayingEmitter::emit()
{
    source_->fetch([this](const NowPlayingSnapshot& snapshot) {
        const double now = static_cast<double>(g_get_real_time()) / 1e6;
        if (const auto line = builder_.build(snapshot.info, snapshot.playing, snapshot.pid, now)) {
            write(*line);
        }
    });
}

void NowPlayingEmitter::write(std::string_view line)
{
    char newline = '\n';
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    iovec* next = parts;
    int remaining = 2;
    while (remaining > 0) {
        const ssize_t written = ::writev(outputFd_, next, remaining);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A non-blocking output that is full is waited for without a time limit, which holds
            // up the main loop but loses no part of the line.
            if (errno == EAGAIN) {
                pollfd waiting{outputFd_, POLLOUT, 0};
                ::poll(&waiting, 1, -1);
                continue;
            }
            if (errno == EPIPE) {
                // The reader is gone, and with it the program the lines were for.
                ::_exit(0);
            }
            return;
        }
        auto done = static_cast<std::size_t>(written);
        // Skips the parts that went out whole. For a 10-byte line, a first write of 4 leaves 6
        // bytes of it; a second write of 7 finishes those 6 and then the newline.
        while (remaining > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --remaining;
        }
        if (remaining > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
}

}  // namespace nolta
