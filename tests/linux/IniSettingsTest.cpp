/*
 * Checks a settings store over an INI file: what is written at once, what answers for an absent
 * key, and what becomes of a file that cannot be used as it stands. Junk, huge files, FIFOs and
 * links are put aside under a suffix, and the store carries on with a file of its own. The tests
 * drive one instance and then judge by raw bytes, inode numbers, file events or a second instance
 * on the same path. The last test covers an empty path and the cases in which XdgPaths::configHome
 * gives one.
 */
#include "platform/linux/xdg/IniSettings.h"
#include "platform/linux/xdg/XdgPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nolta;

namespace {

// Gives an empty array for a file that cannot be opened, so a comparison with expected bytes fails
// without a separate check.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The "Nolta" folder inside the temporary one does not exist at first: either the store or the
// write helper has to create it.
struct IniDefaultsTest : ::testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("Nolta/Nolta.conf")); }
};

TEST_F(IniDefaultsTest, BooleansAreWrittenAtOnceAsTrueAndFalseUnderGeneral)
{
    {
        IniSettings settings(path());
        settings.setValue("welcomed", true);
        settings.setValue("haptics", false);
        // Synced with each write, not only when the program ends normally.
        EXPECT_EQ(contents(path()), QByteArray("[General]\nhaptics=false\nwelcomed=true\n"));
    }
    IniSettings reopened(path());
    EXPECT_TRUE(reopened.boolValue("welcomed"));
    EXPECT_FALSE(reopened.boolValue("haptics"));
}

TEST_F(IniDefaultsTest, RegisteredDefaultsAnswerOnlyForAbsentKeys)
{
    write(path(), "[General]\nhaptics=false\n");
    IniSettings settings(path());
    // Three cases in one: "haptics" is in the file and beats its default, "liveActivity" has only
    // a default, and "welcomed" has neither and reads as false.
    settings.setDefaults({{"haptics", "true"}, {"liveActivity", "true"}});
    EXPECT_FALSE(settings.boolValue("haptics"));
    EXPECT_TRUE(settings.boolValue("liveActivity"));
    EXPECT_FALSE(settings.boolValue("welcomed"));
}

TEST_F(IniDefaultsTest, AFileThatIsNotIniIsKeptAsideAndTheRegisteredDefaultsApply)
{
    QByteArray garbage;
    for (int i = 0; i < 1024; ++i) {
        // Steps through every byte value, zero and line breaks included, so the junk is the same
        // on each run.
        garbage.append(char(i * 37 % 256));
    }
    write(path(), garbage);
    {
        IniSettings settings(path());
        settings.setDefaults({{"liveActivity", "true"}});
        EXPECT_TRUE(settings.boolValue("liveActivity"));
        EXPECT_FALSE(settings.boolValue("welcomed"));
        settings.setValue("welcomed", true);
    }
    EXPECT_EQ(contents(path() + QStringLiteral(".unreadable")), garbage);
    // The path is usable again after the junk was put aside: a new instance finds the value set
    // above.
    EXPECT_TRUE(IniSettings(path()).boolValue("welcomed"));
}

TEST_F(IniDefaultsTest, ADamagedFileKeepsWhatCanStillBeRead)
{
    write(path(), QByteArray("[General]\nwelcomed=true\n\x01\x02 no key here\n[Gen"));
    IniSettings settings(path());
    EXPECT_TRUE(settings.boolValue("welcomed"));
    settings.setValue("haptics", false);
    IniSettings reopened(path());
    EXPECT_TRUE(reopened.boolValue("welcomed"));
    EXPECT_FALSE(reopened.boolValue("haptics"));
    // A file that could be read in part is kept aside as well, since the next write replaces it
    // without the lines that made no sense.
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".unreadable")));
}

TEST_F(IniDefaultsTest, WhereNothingCanBeWrittenTheValuesHoldForTheRun)
{
    // With a plain file in the place of a folder, no user can create the path, not even root.
    write(folder.filePath(QStringLiteral("blocker")), "a file, not a folder");
    const QString unwritable = folder.filePath(QStringLiteral("blocker/Nolta/Nolta.conf"));
    IniSettings settings(unwritable);
    settings.setValue("haptics", false);
    settings.setValue("artworkSearchURL", "https://example.org/search");
    EXPECT_FALSE(settings.boolValue("haptics"));
    EXPECT_EQ(settings.value("artworkSearchURL"), "https://example.org/search");
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(IniDefaultsTest, TextsWithCommasReadBackWhole)
{
    {
        IniSettings settings(path());
        settings.setValue("artworkSearchURL", "https://example.org/?media=music,song&term=");
    }
    EXPECT_EQ(IniSettings(path()).value("artworkSearchURL"), "https://example.org/?media=music,song&term=");
    // By hand, without quotes, QSettings reads a list.
    write(path(), "[General]\nartworkSearchURL=https://example.org/?a=1,2\n");
    EXPECT_EQ(IniSettings(path()).value("artworkSearchURL"), "https://example.org/?a=1,2");
}

// The first start keeps the user's bytes; later starts, which find QSettings' rewrite of them (junk keys it
// could not parse and wrote back), never overwrite that copy, and a copy already there is not made again.
TEST_F(IniDefaultsTest, ABadFileStartedAgainAndAgainKeepsItsFirstBackupByteForByte)
{
    // QSettings writes the keyless line back, so its rewrite is unclean again at the next start.
    const QByteArray original("[General]\nwelcomed=true\n\x01\x02 no key here\n=orphan value\n[Gen");
    write(path(), original);
    // Each pass is a whole start: open, write, which makes QSettings rewrite the file, and close.
    // With four of them, a new backup per start would exceed the two allowed below.
    for (int start = 0; start < 4; ++start) {
        IniSettings settings(path());
        settings.setValue("haptics", false);
    }
    EXPECT_EQ(contents(path() + QStringLiteral(".unreadable")), original);
    const QStringList kept = QDir(QFileInfo(path()).absolutePath())
                                 .entryList({QStringLiteral("Nolta.conf.unreadable*")}, QDir::Files, QDir::Name);
    EXPECT_LE(kept.size(), 2) << kept.join(QLatin1Char(' ')).toStdString();
    // Sorted by name, the plain ".unreadable" comes before any numbered one, so mid(1) skips the
    // first backup. Whatever else was kept must not be a second copy of the original.
    for (const QString& name : kept.mid(1)) {
        EXPECT_NE(contents(QFileInfo(path()).absolutePath() + QLatin1Char('/') + name), original);
    }
}

// 200 MB of junk is moved aside as it is: never opened, let alone read or copied.
TEST_F(IniDefaultsTest, AHugeFileIsSetAsideUnread)
{
    write(path(), QByteArray("\xff\xfe junk"));
    // truncate extends the few junk bytes to 200,000,000 with a hole, so the test hardly uses any
    // disk space.
    ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), 200 * 1000 * 1000), 0);  // sparse
    // A rename keeps the inode and a copy gets a new one, so the number taken here later proves
    // which of the two happened.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);
    // The watch is set after the test's own write, so that write does not count. It follows the
    // inode and would also report an opening under the new name.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(path()).constData(), IN_OPEN | IN_ACCESS), 0);
    // Takes the first backup name, so the huge file has to go to ".unreadable.1" and this one must
    // stay as it is.
    write(path() + QStringLiteral(".unreadable"), "an earlier backup");

    IniSettings settings(path());
    settings.setDefaults({{"liveActivity", "true"}});
    EXPECT_TRUE(settings.boolValue("liveActivity"));
    settings.setValue("welcomed", true);

    // A timeout of 0 only asks whether an event is already waiting. The new file that setValue
    // made has another inode and raises none.
    pollfd ready{watch, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0) << "the huge file was opened";
    ::close(watch);
    struct stat aside {};
    ASSERT_EQ(::stat(QFile::encodeName(path() + QStringLiteral(".unreadable.1")).constData(), &aside), 0);
    EXPECT_EQ(aside.st_ino, before.st_ino);
    EXPECT_EQ(contents(path() + QStringLiteral(".unreadable")), QByteArray("an earlier backup"));
    EXPECT_TRUE(IniSettings(path()).boolValue("welcomed"));

    // A FIFO, which reading would wait on until someone writes, goes the same way.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    EXPECT_FALSE(IniSettings(path()).boolValue("welcomed"));
    // The plain name and ".1" are taken by now, so the FIFO gets the next number.
    EXPECT_TRUE(QFileInfo(path() + QStringLiteral(".unreadable.2")).exists());
}

TEST_F(IniDefaultsTest, ALinkAtTheSettingsPlaceIsMovedAsideAndItsTargetLeftAlone)
{
    const QString other = folder.filePath(QStringLiteral("other.ini"));
    write(other, "[General]\nwelcomed=true\n");
    QDir().mkpath(QFileInfo(path()).absolutePath());
    ASSERT_TRUE(QFile::link(other, path()));

    IniSettings settings(path());
    EXPECT_FALSE(settings.boolValue("welcomed")) << "read through the link";
    settings.setValue("liveActivity", false);
    // The write above must not have gone through the link: the target keeps its bytes, a regular
    // file now stands at the path, and the link itself lives on under ".link".
    EXPECT_EQ(contents(other), QByteArray("[General]\nwelcomed=true\n"));
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(contents(path()).contains("liveActivity=false"));
    EXPECT_EQ(QFileInfo(path() + QStringLiteral(".link")).symLinkTarget(), other);
}

// Without a home there is no path: the values hold for the run and nothing lands in the working directory.
TEST_F(IniDefaultsTest, WithoutAPathNothingIsWrittenAnywhere)
{
    const QString previous = QDir::currentPath();
    // The working directory becomes the empty temporary folder, so a file written to a relative
    // path would show in the listing below.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    {
        IniSettings settings{QString()};
        settings.setDefaults({{"haptics", "true"}});
        settings.setValue("haptics", false);
        settings.setValue("artworkSearchURL", "https://example.org/search");
        EXPECT_FALSE(settings.boolValue("haptics"));
        EXPECT_EQ(settings.value("artworkSearchURL"), "https://example.org/search");
    }
    QDir::setCurrent(previous);
    // Hidden entries are counted too; a stray dot file would otherwise go unnoticed.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(XdgPaths::configHome(QString(), std::nullopt), QString());
    // A relative first argument is ignored, and with no home to fall back on the result is empty.
    EXPECT_EQ(XdgPaths::configHome(QStringLiteral("relative"), std::nullopt), QString());
    EXPECT_EQ(XdgPaths::configHome(QStringLiteral("/etc/xdg/../cfg"), std::nullopt), QStringLiteral("/etc/cfg"));
    // The join must not double the slash: "/" gives "/.config", and "/home/a/" gives
    // "/home/a/.config".
    EXPECT_EQ(XdgPaths::configHome(QString(), "/"), QStringLiteral("/.config"));
    EXPECT_EQ(XdgPaths::configHome(QString(), "/home/a/"), QStringLiteral("/home/a/.config"));
}

}  // namespace
