/*
 * Checks which lock file belongs to a user and display, and what an attempt to take it reports.
 * The first test covers the path alone, from plain values. The others take real locks in a
 * temporary folder and read back the state and the file's text: a lock is held as long as the
 * object returned for it lives, and the holder's pid is written into the file.
 */
#include "platform/linux/InstanceLock.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

using namespace nolta;
using nolta::testing::TemporaryFolder;
using State = InstanceLock::State;

namespace {

TEST(InstanceLock, OnePerDisplayInTheRuntimeFolderElseInATemporaryFileOfTheUser)
{
    // The runtime folder counts only when it is an absolute path: null, empty and "run/user/1000"
    // all lead to /tmp, where the uid joins the name because users share that folder. Slashes and
    // spaces in the display become underscores, so "../../etc" cannot leave the folder. A null or
    // empty display drops its part of the name.
    const struct {
        const char* runtime;
        uid_t uid;
        const char* display;
        const char* path;
    } cases[] = {
        {"/run/user/1000", 1000, ":0", "/run/user/1000/nolta-:0.lock"},
        {"/run/user/1000/", 1000, ":1.0", "/run/user/1000/nolta-:1.0.lock"},
        {"/run/user/1000", 1000, "wayland-0", "/run/user/1000/nolta-wayland-0.lock"},
        {"/run/user/1000", 1000, "/tmp/x y/wayland-1", "/run/user/1000/nolta-_tmp_x_y_wayland-1.lock"},
        {"/run/user/1000", 1000, "../../etc", "/run/user/1000/nolta-.._.._etc.lock"},
        {"/run/user/1000", 1000, nullptr, "/run/user/1000/nolta.lock"},
        {nullptr, 1000, ":0", "/tmp/nolta-:0-1000.lock"},
        {"", 1000, "", "/tmp/nolta-1000.lock"},
        {"run/user/1000", 42, ":2", "/tmp/nolta-:2-42.lock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstanceLock::pathFor(c.runtime, c.uid, c.display), c.path) << (c.display ? c.display : "(none)");
    }
}

TEST(InstanceLock, OneHolderUntilItEnds)
{
    TemporaryFolder folder;
    const std::string path = folder.path() / "nolta.lock";
    std::optional<InstanceLock> first(InstanceLock::acquire(path));
    EXPECT_EQ(first->state(), State::held);
    EXPECT_EQ(nolta::testing::readFile(path), std::to_string(::getpid()) + "\n");
    // The refusal comes from within the same process, so the lock must conflict between two
    // objects and not just between two processes.
    EXPECT_EQ(InstanceLock::acquire(path).state(), State::heldElsewhere);
    EXPECT_EQ(InstanceLock::acquire(path).state(), State::heldElsewhere) << "a refused start leaves the lock alone";

    // Destroying the object is what gives the lock up; the optional lets that happen in the middle
    // of the test.
    first.reset();
    EXPECT_EQ(InstanceLock::acquire(path).state(), State::held);
}

// A file a dead process left, or one that is not ours to lock: neither keeps Nolta from starting.
TEST(InstanceLock, NothingButALiveHolderRefusesAStart)
{
    TemporaryFolder folder;
    const auto stale = folder.path() / "stale.lock";
    // No Linux pid gets this high. The text is also longer than any pid's, so the exact comparison
    // below shows that the old content is cut off and not merely written over.
    nolta::testing::writeFile(stale, "999999999\n");
    const auto lock = InstanceLock::acquire(stale);
    EXPECT_EQ(lock.state(), State::held);
    EXPECT_EQ(nolta::testing::readFile(stale), std::to_string(::getpid()) + "\n");

    const auto target = folder.path() / "target.lock";
    const auto link = folder.path() / "link.lock";
    std::filesystem::create_symlink(target, link);
    const auto directory = folder.path() / "directory.lock";
    std::filesystem::create_directory(directory);
    for (const auto& path : {link, directory, folder.path() / "missing" / "nolta.lock"}) {
        EXPECT_EQ(InstanceLock::acquire(path).state(), State::unavailable) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(target)) << "the symlink was followed";

    const auto foreign = folder.path() / "foreign.lock";
    nolta::testing::writeFile(foreign, "");
    // Giving a file away needs privileges, so an ordinary run passes over this check.
    if (::chown(foreign.c_str(), 65534, 65534) == 0) {
        EXPECT_EQ(InstanceLock::acquire(foreign).state(), State::unavailable) << "another user's file";
    }
}

}  // namespace
