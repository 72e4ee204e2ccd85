/*
 * Checks how XdgLoginItems turns login at start into a desktop entry file, and how it reads the
 * state back from that file. The first test covers the quoting of the program's path alone; the
 * others share a fixture whose entry lies in a temporary folder, so the user's real autostart
 * folder is left alone. They register, unregister or write an entry by hand, then ask status(),
 * which follows what the file says at that moment.
 */
#include "platform/linux/xdg/XdgLoginItems.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace nolta;

namespace {

// A file that can't be opened gives an empty string, just as an empty file does.
QString contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(XdgLoginItems, ExecArgumentsAreQuotedAndEscapedTwice)
{
    struct Case {
        const char* argument;
        const char* quoted;  // as it stands in the file
    };
    // The argument is first escaped for the quoted Exec value, then each backslash is doubled for
    // the file's string format. So $ becomes \$ and then \\$, while one backslash becomes two and
    // then four. A percent sign is doubled because Exec would otherwise take it for the start of a
    // field code.
    const Case cases[] = {
        {"/usr/bin/nolta", R"("/usr/bin/nolta")"},
        {"/home/me/my apps/nolta", R"("/home/me/my apps/nolta")"},
        {"/opt/$HOME/nolta", R"("/opt/\\$HOME/nolta")"},
        {"/opt/\"q\"/nolta", R"("/opt/\\"q\\"/nolta")"},
        {"/opt/`x`/nolta", R"("/opt/\\`x\\`/nolta")"},
        {"/opt/back\\slash/nolta", R"("/opt/back\\\\slash/nolta")"},
        {"/opt/100%/nolta", R"("/opt/100%%/nolta")"},
    };
    for (const auto& c : cases) {
        const auto quoted = XdgLoginItems::quotedExecArgument(QString::fromUtf8(c.argument));
        ASSERT_TRUE(quoted) << c.argument;
        EXPECT_EQ(quoted->toStdString(), c.quoted) << c.argument;
    }
    // A line break or an empty argument has no quoted form, so the result holds no value.
    EXPECT_FALSE(XdgLoginItems::quotedExecArgument(QStringLiteral("/opt/two\nlines")));
    EXPECT_FALSE(XdgLoginItems::quotedExecArgument(QString()));
}

// Members are initialised in this order, so folder must stay before entry, and entry before items.
// The autostart folder doesn't exist yet: registerApp() has to make it.
struct XdgLoginItemsTest : ::testing::Test {
    QTemporaryDir folder;
    QString entry = folder.filePath(QStringLiteral("autostart/nolta.desktop"));
    XdgLoginItems items{entry, QStringLiteral("/opt/Nolta 1/bin/nolta")};
};

TEST_F(XdgLoginItemsTest, RegisteringWritesAnEntryThatRunsTheProgram)
{
    EXPECT_EQ(items.status(), LoginItemStatus::NotRegistered);
    ASSERT_TRUE(items.registerApp());
    const QString text = contents(entry);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Nolta 1/bin/nolta\"\n"))) << text.toStdString();
    // TryExec holds a plain path, not a command line, so the space stands without the quotes that
    // Exec needs.
    EXPECT_TRUE(text.contains(QStringLiteral("\nTryExec=/opt/Nolta 1/bin/nolta\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=nolta\n"))) << "the icon the package installs";
    EXPECT_EQ(items.status(), LoginItemStatus::Enabled);

    ASSERT_TRUE(items.unregisterApp());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(items.status(), LoginItemStatus::NotRegistered);
    EXPECT_TRUE(items.unregisterApp()) << "nothing to remove is no failure";
}

// The desktop's own validator accepts the entry for programs in awkward places: the quoting is the one it
// reads, not only the one this file's table expects.
TEST_F(XdgLoginItemsTest, EntriesForAwkwardProgramPathsPassDesktopFileValidate)
{
    for (const char* program : {"/opt/Nolta 1/bin/nolta", "/home/a\"b/$HOME/100%/nolta", "/opt/back\\slash/nolta",
                                "/opt/`tick`/ünïcode/nolta"}) {
        // Each program is registered at the same entry path, so every round also replaces the
        // entry of the one before.
        XdgLoginItems awkward{entry, QString::fromUtf8(program)};
        ASSERT_TRUE(awkward.registerApp()) << program;
        QProcess validator;
        validator.start(QStringLiteral("desktop-file-validate"), {entry});
        // This is false too when the validator could not be started, hence the hint about
        // installing it.
        ASSERT_TRUE(validator.waitForFinished(30000)) << "desktop-file-validate (scripts/bootstrap installs it)";
        const std::string report = validator.readAllStandardOutput().toStdString();
        EXPECT_EQ(validator.exitCode(), 0) << program << ": " << report << contents(entry).toStdString();
        EXPECT_EQ(report.find("warning:"), std::string::npos) << program << ": " << report;
    }
}

TEST_F(XdgLoginItemsTest, AHiddenEntryIsNotEnabledUntilRegisteredAgain)
{
    QDir().mkpath(folder.filePath(QStringLiteral("autostart")));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The spaces around the equals sign are deliberate: the key must be recognised with them as
    // well.
    file.write("[Desktop Entry]\nType=Application\nExec=nolta\nHidden = true\n");
    // Closing flushes the text to disk; status() reads the file through its own path and could
    // otherwise miss it.
    file.close();
    EXPECT_EQ(items.status(), LoginItemStatus::NotRegistered);
    ASSERT_TRUE(items.registerApp());
    EXPECT_EQ(items.status(), LoginItemStatus::Enabled);
}

TEST_F(XdgLoginItemsTest, HiddenInAnotherGroupDoesNotCount)
{
    QDir().mkpath(folder.filePath(QStringLiteral("autostart")));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=nolta\n[Desktop Action quit]\nHidden=true\n");
    file.close();
    // Exec names another program than the fixture's, so Enabled does not depend on which program
    // the entry runs.
    EXPECT_EQ(items.status(), LoginItemStatus::Enabled);
}

TEST_F(XdgLoginItemsTest, RegisteringFailsWhereNoEntryCanBeWritten)
{
    // With a plain file named autostart in the way, the folder can't be created, whatever rights
    // the test runs with.
    QFile blocker(folder.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder belongs
    blocker.close();
    EXPECT_FALSE(items.registerApp());
    EXPECT_EQ(items.status(), LoginItemStatus::NotRegistered);

    // A relative program path is refused, and so below is one with a line break, which can't be
    // quoted. Neither attempt may leave an entry behind.
    XdgLoginItems relative(folder.filePath(QStringLiteral("other/nolta.desktop")), QStringLiteral("bin/nolta"));
    EXPECT_FALSE(relative.registerApp());
    XdgLoginItems unwritable(folder.filePath(QStringLiteral("other/nolta.desktop")), QStringLiteral("/opt/a\nb"));
    EXPECT_FALSE(unwritable.registerApp());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("other/nolta.desktop"))));
}

}  // namespace
