/*
 * Tests showing and opening files on a Linux desktop without touching the user's own session. The
 * suite starts a private D-Bus daemon and registers a script as default application for folders
 * and text files. One test puts a stub file manager on that bus and expects the request there; the
 * others expect the script to be started and read the paths it noted. Calls and launches finish
 * later, so the tests run the Qt event loop until the result shows. The environment must be in
 * place before GIO is first used in the process.
 */
#include "platform/linux/dbus/FreedesktopWorkspace.h"

#include "QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace nolta;
using namespace nolta::testing;
namespace fs = std::filesystem;

namespace {

// A file manager that only notes what it was asked to show.
class StubFileManager final : public QDBusVirtualObject {
public:
    QStringList shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message unhandled, and Qt then answers the caller with an
        // error.
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")
            || message.member() != QLatin1String("ShowItems")) {
            return false;
        }
        // The first argument is the list of file addresses; appending keeps those of earlier
        // calls, so a repeated request would show.
        shown += message.arguments().value(0).toStringList();
        // Without a reply a caller that waits for one would run into its time-out.
        connection.send(message.createReply());
        return true;
    }
};

// A private session bus, a default application for folders and text that writes down what it opened (GIO
// hands it local files as paths),
// and the environment that makes GIO find them, set once for the suite because GIO reads it once.
class FreedesktopWorkspaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held by plain pointers, since the folder and the daemon must outlive the single tests;
        // TearDownTestSuite deletes them.
        home = new TemporaryFolder("nolta-workspace-");
        const fs::path data = home->path() / "data";
        const fs::path config = home->path() / "config";
        const fs::path opener = home->path() / "opener.sh";
        // Appends one line for each start, so two openings can be counted and compared in order.
        writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (home->path() / "opened").string() + "'\n");
        fs::permissions(opener, fs::perms::owner_all);
        writeFile(data / "applications" / "nolta-test-opener.desktop",
                  "[Desktop Entry]\nType=Application\nName=Opener\nMimeType=inode/directory;text/plain;\nExec="
                      + opener.string() + " %u\n");
        writeFile(config / "mimeapps.list",
                  "[Default Applications]\ninode/directory=nolta-test-opener.desktop\n"
                  "text/plain=nolta-test-opener.desktop\n");
        setEnvironment("XDG_DATA_HOME", data.string());
        setEnvironment("XDG_CONFIG_HOME", config.string());

        qtTestApplication();
        const QString socket = QString::fromStdString((home->path() / "bus").string());
        busDaemon = new QProcess;
        // With --nofork the daemon stays the direct child of this QProcess, so terminate reaches
        // it at the end.
        busDaemon->start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                         QStringLiteral("--address=unix:path=") + socket});
        ASSERT_TRUE(busDaemon->waitForStarted());
        address = QStringLiteral("unix:path=") + socket;
        // A started process is not yet a listening one; the socket file shows that the bus has got
        // that far.
        ASSERT_TRUE(processEventsUntil([&] { return QFileInfo::exists(socket); }));
        setEnvironment("DBUS_SESSION_BUS_ADDRESS", address.toStdString());
    }

    // Remembers the old value, or that there was none, so that unset and empty are restored
    // differently. The name is kept as a pointer and must outlive the suite, as a string literal
    // does.
    static void setEnvironment(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        // The daemon ends before its folder is deleted, because its socket lies in there.
        busDaemon->terminate();
        busDaemon->waitForFinished();
        delete busDaemon;
        // Restoring in the order of saving is right only because each variable is set once; with a
        // second entry for a name, the changed value would win.
        for (const auto& [name, value] : saved) {
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
        saved.clear();
        delete home;
    }

    void TearDown() override
    {
        // Qt keeps connections by name and would hand the old one to the next test. These names
        // must match the ones that the tests connect with.
        QDBusConnection::disconnectFromBus(QStringLiteral("workspace"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
        // Removes the notes, so the next test counts only its own openings; a missing file is no
        // error here.
        fs::remove(home->path() / "opened");
    }

    static QStringList opened()
    {
        // Skipping empty parts drops the piece after the last line break, which would otherwise
        // count as an opening.
        return QString::fromStdString(readFile(home->path() / "opened")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static inline TemporaryFolder* home = nullptr;
    static inline QProcess* busDaemon = nullptr;
    static inline QString address;
    static inline std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(FreedesktopWorkspaceTest, RevealAsksTheFileManagerToShowTheFile)
{
    QDBusConnection fileManagerBus = QDBusConnection::connectToBus(address, QStringLiteral("file-manager"));
    StubFileManager fileManager;
    // Object and service are both registered before the workspace is asked, so the request finds a
    // file manager.
    ASSERT_TRUE(fileManagerBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager));
    ASSERT_TRUE(fileManagerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    FreedesktopWorkspace workspace(QDBusConnection::connectToBus(address, QStringLiteral("workspace")));
    const std::string url = "file:///tmp/Ordner%20A/Bericht%20%C3%BC.pdf";
    workspace.revealInFileViewer(url);
    ASSERT_TRUE(processEventsUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QStringList{QString::fromStdString(url)});
    // Leaves time for a folder opened by mistake to be noted; an immediate check could pass too
    // early.
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(FreedesktopWorkspaceTest, WithoutAFileManagerRevealOpensTheParentFolder)
{
    const fs::path folder = home->path() / "Ordner mit Ü";
    writeFile(folder / "Notiz.txt", "x");
    // The address is percent-encoded, with %20 for a space and %C3%9C for Ü, while the script is
    // expected to note the plain path.
    const QString folderURL = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString(QUrl::FullyEncoded);
    {
        FreedesktopWorkspace workspace(QDBusConnection::connectToBus(address, QStringLiteral("workspace")));
        workspace.revealInFileViewer(folderURL.toStdString() + "/Notiz.txt");
        // The trailing slash must not make the subfolder itself the target: both calls are
        // expected to open the same parent folder.
        workspace.revealInFileViewer(folderURL.toStdString() + "/Unterordner/");
        ASSERT_TRUE(processEventsUntil([&] { return opened().size() == 2; }, std::chrono::seconds(20)));
    }
    EXPECT_EQ(opened(), (QStringList{QString::fromStdString(folder.string()), QString::fromStdString(folder.string())}));
}

TEST_F(FreedesktopWorkspaceTest, OpenStartsTheDefaultApplication)
{
    // The space becomes %20 in the address and must arrive as a plain space within a single
    // argument, since the script notes only its first.
    const fs::path note = home->path() / "Notiz 1.txt";
    writeFile(note, "x");
    const QString url = QUrl::fromLocalFile(QString::fromStdString(note.string())).toString(QUrl::FullyEncoded);
    FreedesktopWorkspace workspace(QDBusConnection::connectToBus(address, QStringLiteral("workspace")));
    workspace.open(url.toStdString());
    ASSERT_TRUE(processEventsUntil([&] { return !opened().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(opened(), QStringList{QString::fromStdString(note.string())});
}

}  // namespace
