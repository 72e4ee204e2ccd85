/*
 * Checks that a process killed while it saves the shelf leaves a complete file. The parent writes
 * a base list once, then forks a child per round that switches between that list and the same list
 * with one more entry, kills it after a short random delay and decodes what is on disk. The file
 * carries over from round to round, so each child starts from what the last kill left.
 */
#include "Shelf/ShelfFile.h"
#include "Shelf/ShelfStore.h"
#include "support/FakeThumbnailer.h"
#include "support/ManualClock.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

using namespace nolta;
using namespace nolta::testing;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> urlsOf(const std::vector<ShelfItem>& items)
{
    std::vector<std::string> urls;
    for (const auto& item : items) {
        urls.push_back(item.url);
    }
    return urls;
}

// Loads the shelf, says so on `ready`, then adds and removes one entry for ever, each list saved.
[[noreturn]] void saveInALoop(const fs::path& file, const std::string& extra, int ready)
{
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeThumbnailer thumbnailer;
    // The store loads the shelf as it is built, so the byte sent after this means that the loop of
    // saves is about to start.
    ShelfStore store({queue, thumbnailer, file});
    const char byte = 1;
    (void)!::write(ready, &byte, 1);
    for (;;) {
        // If the last child was killed with the extra entry saved, this first add finds the URL on
        // the shelf and adds nothing. The remove below then takes the loaded entry, and the loop
        // is back in step.
        store.add({extra});
        store.waitUntilSaved();
        store.remove(store.items().back());
        store.waitUntilSaved();
    }
}

TEST(ShelfStoreCrash, AKillAtAnyMomentLeavesTheOldOrTheNewList)
{
    TemporaryFolder folder{"nolta-shelf-crash-"};
    const fs::path file = folder.path() / "Nolta" / "ablage.json";
    std::vector<std::string> base;
    // The files have to exist: an entry whose file is missing is left out on loading, and the
    // child would then save a list that matches neither expected one.
    for (int i = 0; i < 100; ++i) {
        const fs::path target = folder.path() / "files" / ("Datei " + std::to_string(i) + ".txt");
        writeFile(target, "x");
        base.push_back("file://" + target.string());
    }
    const std::string extra = base.front() + "?extra";  // the same file, another URL
    {
        ManualClock clock;
        ManualMainQueue queue{clock};
        FakeThumbnailer thumbnailer;
        ShelfStore store({queue, thumbnailer, file});
        // The store goes at the end of this block and writes what is waiting, so the base list is
        // on disk before the first fork.
        store.add(base);
    }
    std::vector<std::string> withExtra = base;
    withExtra.push_back(extra);

    // The fixed seed repeats the delays, though where a kill lands still depends on scheduling.
    std::mt19937 random(20240611);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 300; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            saveInALoop(file, extra, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char byte;
        // The parent's own write end is closed by now, so a child that dies early gives end of
        // file and a failure here, not an endless wait.
        ASSERT_EQ(::read(pipeEnds[0], &byte, 1), 1);
        ::close(pipeEnds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped, nothing writes to the file any more, and it can be read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const auto bytes = ShelfFile::read(file).bytes;
        ASSERT_TRUE(bytes) << "round " << round;
        const auto items = ShelfFile::decode(*bytes);
        ASSERT_TRUE(items) << "round " << round << ": " << *bytes;
        const auto urls = urlsOf(*items);
        ASSERT_TRUE(urls == base || urls == withExtra) << "round " << round << ": " << *bytes;
        (urls == base ? sawOld : sawNew)++;
    }
    // Both lists were on disk at some kill, so kills did land among the saves.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    // A copy under this name would mean that a child found a file at its start that it could not
    // read.
    EXPECT_FALSE(fs::exists(file.string() + ".unreadable"));
}

}  // namespace
