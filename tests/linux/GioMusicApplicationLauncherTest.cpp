#include "platform/linux/gio/GioMusicApplicationLauncher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace nolta;

namespace {

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Sets an environment variable for the scope, restoring what it was.
struct ScopedEnvironment {
    std::string name;
    std::optional<std::string> saved;
    ScopedEnvironment(const char* n, const QString& value) : name(n)
    {
        if (const char* old = std::getenv(n)) {
            saved = old;
        }
        setenv(n, value.toLocal8Bit().constData(), 1);
    }
    ~ScopedEnvironment()
    {
        if (saved) {
            setenv(name.c_str(), saved->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
};

// GIO reads the desktop's application folders once per process: these settings hold for the whole program.
TEST(GioMusicApplicationLauncher, StartsTheDefaultHandlerOfMp3FilesWithoutFiles)
{
    QTemporaryDir home;
    const QString data = home.filePath("data"), config = home.filePath("config"), marker = home.filePath("launched");
    const ScopedEnvironment environment[] = {{"XDG_DATA_HOME", data},
                                             {"XDG_DATA_DIRS", home.filePath("system")},
                                             {"XDG_CONFIG_HOME", config},
                                             {"XDG_CONFIG_DIRS", home.filePath("system-config")}};
    // The player writes its arguments, so a launch with a file would show.
    write(data + "/applications/nolta-test-player.desktop",
          "[Desktop Entry]\nType=Application\nName=Player\nMimeType=audio/mpeg;\n"
          "Exec=/bin/sh -c 'echo \"[$*]\" > " + marker.toLocal8Bit() + "' player %U\n");
    write(data + "/applications/nolta-other-player.desktop",
          "[Desktop Entry]\nType=Application\nName=Other\nMimeType=audio/mpeg;\nExec=/bin/true\n");
    write(config + "/mimeapps.list", "[Default Applications]\naudio/mpeg=nolta-test-player.desktop\n");

    GioMusicApplicationLauncher launcher;
    launcher.open();
    launcher.waitUntilIdle();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The shell creates the file before echo writes into it: wait for the line, not the file.
    while (QFileInfo(marker).size() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    QFile launched(marker);
    ASSERT_TRUE(launched.open(QIODevice::ReadOnly)) << "the default player was not started";
    EXPECT_EQ(launched.readAll().trimmed(), "[]");
}

}  // namespace
