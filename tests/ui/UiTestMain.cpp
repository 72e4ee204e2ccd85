// Runs the view tests in a private Xvfb, so they see a real X server and OpenGL (Mesa's software
// rasteriser) wherever they run, and never the user's desktop.
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t xvfb = -1;

// Starts Xvfb on a display it picks itself (-displayfd), and returns that display, or "" on failure.
std::string startXvfb()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    xvfb = fork();
    if (xvfb == 0) {
        close(pipeFds[0]);
        // It ends with the tests, however they end (a crash, a timeout's kill).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() == 1) {
            _exit(1);
        }
        // Its notes about displays already taken while it looks for a free one are of no interest, and it
        // must not hold the tests' output open.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string display;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
        display += c;
    }
    close(pipeFds[0]);
    return display.empty() ? std::string() : ":" + display;
}

void stopXvfb()
{
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
        xvfb = -1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const std::string display = startXvfb();
    if (display.empty()) {
        std::fprintf(stderr, "unit_ui: Xvfb does not start\n");
        stopXvfb();
        return 1;
    }
    QTemporaryDir runtime;
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", runtime.path().toLocal8Bit());
    qputenv("QSG_RHI_BACKEND", "opengl");
    qputenv("QSG_RENDER_LOOP", "basic");  // frames only when the test asks, on the test's thread
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    int result = 1;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    stopXvfb();
    return result;
}
