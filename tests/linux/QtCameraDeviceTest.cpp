#include "Mirror/Camera.h"
#include "platform/linux/VideoNodes.h"
#include "platform/linux/qt/QtCameraDevice.h"
#include "platform/linux/qt/QtMainQueue.h"

#include "QtTestApplication.h"

#include <gtest/gtest.h>

#include <QCameraDevice>
#include <QMediaDevices>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace nolta;
using namespace nolta::testing;
namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

bool machineHasCamera() { return fs::exists("/dev/video0") || !QMediaDevices::videoInputs().isEmpty(); }

// A folder of test-made video nodes that everybody may look into.
struct NodeFolder {
    fs::path path;

    NodeFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "nolta-video-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                  fs::perms::group_read | fs::perms::others_read);
    }
    ~NodeFolder() { fs::remove_all(path); }

    // A character device of the video class where this process may make one, else a plain file.
    void add(const std::string& name, mode_t mode) const
    {
        const auto node = path / name;
        if (::mknod(node.c_str(), S_IFCHR | mode, ::makedev(81, 0)) != 0) {
            std::ofstream(node).put('\0');
        }
        ::chmod(node.c_str(), mode);
    }
};

// The check as an ordinary user sees it. As root every permission check passes, so then the check runs
// in a child that has dropped to nobody.
CameraAuthorization authorizationAsUser(const fs::path& folder)
{
    if (::geteuid() != 0) {
        return videoNodeAuthorization(folder);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            ::_exit(100);
        }
        ::_exit(static_cast<int>(videoNodeAuthorization(folder)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 100) << "could not drop to an unprivileged user";
    return static_cast<CameraAuthorization>(WEXITSTATUS(status));
}

TEST(VideoNodesTest, NodesThatRefuseForLackOfPermissionAreDenied)
{
    struct Node {
        const char* name;
        mode_t mode;
    };
    struct Case {
        const char* name;
        std::vector<Node> nodes;
        CameraAuthorization expected;
    };
    const Case cases[] = {
        {"no node: discovery decides", {}, CameraAuthorization::authorized},
        {"usable node", {{"video0", 0666}}, CameraAuthorization::authorized},
        {"node without permission", {{"video0", 0600}}, CameraAuthorization::denied},
        {"every node without permission", {{"video0", 0600}, {"video1", 0000}}, CameraAuthorization::denied},
        {"one of them usable", {{"video0", 0600}, {"video1", 0666}}, CameraAuthorization::authorized},
        {"read-only is not enough", {{"video0", 0644}}, CameraAuthorization::denied},
        {"other names are no video nodes", {{"video", 0600}, {"videoX", 0600}, {"media0", 0600}},
         CameraAuthorization::authorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeFolder folder;
        for (const auto& node : c.nodes) {
            folder.add(node.name, node.mode);
        }
        EXPECT_EQ(authorizationAsUser(folder.path), c.expected);
    }
    EXPECT_EQ(videoNodeAuthorization("/nonexistent/nolta"), CameraAuthorization::authorized);
}

struct QtCameraDeviceTest : ::testing::Test {
    void SetUp() override
    {
        qtTestApplication();
        if (machineHasCamera()) {
            GTEST_SKIP() << "this machine has a camera";
        }
        if (runsInSandbox()) {
            GTEST_SKIP() << "inside a sandbox the portal answers";
        }
    }
};

// The whole path of the program on a machine without a camera: the camera queue, the adapter's own Qt
// thread and the main queue.
TEST_F(QtCameraDeviceTest, WithoutACameraTheMirrorIsUnavailable)
{
    QtMainQueue mainQueue;
    auto device = std::make_shared<QtCameraDevice>();
    EXPECT_EQ(device->authorizationStatus(), CameraAuthorization::authorized);

    std::optional<CameraInput> found = CameraInput{};
    std::thread([&] { found = device->discover(); }).join();  // as the camera queue calls it
    EXPECT_EQ(found, std::nullopt);

    auto camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device});
    camera->start();
    EXPECT_EQ(camera->status(), Camera::Status::starting);
    ASSERT_TRUE(processEventsUntil([&] { return camera->status() == Camera::Status::unavailable; }));
    EXPECT_FALSE(camera->configured());
    camera->stop();
    EXPECT_EQ(camera->status(), Camera::Status::unavailable);
    camera.reset();  // drains the camera queue
    std::thread([&] { EXPECT_FALSE(device->isRunning()); }).join();
}

// Pointed at nodes it may not use, the adapter answers denied before anything is opened.
TEST_F(QtCameraDeviceTest, NodesItMayNotUseMakeTheMirrorDenied)
{
    if (::geteuid() == 0) {
        // As root every node is usable: the same test runs again as nobody.
        ASSERT_EQ(::access("/usr/bin/setpriv", X_OK), 0) << "setpriv is needed to drop root";
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string command = "/usr/bin/setpriv --reuid=" + std::to_string(nobody) + " --regid=" +
                                    std::to_string(nobody) + " --clear-groups '" + self +
                                    "' --gtest_filter=QtCameraDeviceTest.NodesItMayNotUseMakeTheMirrorDenied"
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the test failed as an unprivileged user";
        return;
    }
    NodeFolder folder;
    folder.add("video0", 0000);
    QtMainQueue mainQueue;
    auto device = std::make_shared<QtCameraDevice>(folder.path.string());
    auto camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device});
    camera->start();
    EXPECT_EQ(camera->status(), Camera::Status::denied);
}

}  // namespace
