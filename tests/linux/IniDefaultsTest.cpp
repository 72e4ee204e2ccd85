/*
 * Checks settings kept in an INI file: when they reach the disk, what answers for an absent key,
 * and what happens to files that are damaged or cannot be written. Each test works in its own
 * temporary folder and looks at the raw bytes or opens a second instance on the same path, which
 * shows what was really stored.
 */
#include "platform/linux/xdg/IniDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace nolta;

namespace {

// A file that cannot be opened gives an empty array, so absent and empty look the same here.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, because a fresh temporary folder has no "Nolta" in it. A
// failed ASSERT leaves only this helper; the calling test goes on.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct IniDefaultsTest : ::testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("Nolta/Nolta.conf")); }
};

TEST_F(IniDefaultsTest, BooleansAreWrittenAtOnceAsTrueAndFalseUnderGeneral)
{
    {
        // The keys are set in one order and expected in another: the file lists them sorted.
        IniDefaults defaults(path());
        defaults.setBool("welcomed", true);
        defaults.setBool("haptics", false);
        // Synced with each write, not only when the program ends normally.
        EXPECT_EQ(contents(path()), QByteArray("[General]\nhaptics=false\nwelcomed=true\n"));
    }
    IniDefaults reopened(path());
    EXPECT_TRUE(reopened.boolForKey("welcomed"));
    EXPECT_FALSE(reopened.boolForKey("haptics"));
}

TEST_F(IniDefaultsTest, RegisteredDefaultsAnswerOnlyForAbsentKeys)
{
    write(path(), "[General]\nhaptics=false\n");
    IniDefaults defaults(path());
    defaults.registerDefaults({{"haptics", "true"}, {"liveActivity", "true"}});
    // The false in the file wins over the registered true; "welcomed" is in neither place and
    // reads as false.
    EXPECT_FALSE(defaults.boolForKey("haptics"));
    EXPECT_TRUE(defaults.boolForKey("liveActivity"));
    EXPECT_FALSE(defaults.boolForKey("welcomed"));
}

TEST_F(IniDefaultsTest, AFileThatIsNotIniIsKeptAsideAndTheRegisteredDefaultsApply)
{
    QByteArray garbage;
    // 37 and 256 share no factor, so the 1024 bytes run through all 256 values four times (0, 37,
    // 74 and so on), the same on each run.
    for (int i = 0; i < 1024; ++i) {
        garbage.append(char(i * 37 % 256));
    }
    write(path(), garbage);
    {
        IniDefaults defaults(path());
        defaults.registerDefaults({{"liveActivity", "true"}});
        EXPECT_TRUE(defaults.boolForKey("liveActivity"));
        EXPECT_FALSE(defaults.boolForKey("welcomed"));
        defaults.setBool("welcomed", true);
    }
    EXPECT_EQ(contents(path() + QStringLiteral(".unreadable")), garbage);
    EXPECT_TRUE(IniDefaults(path()).boolForKey("welcomed"));
}

TEST_F(IniDefaultsTest, ADamagedFileKeepsWhatCanStillBeRead)
{
    // One good key, one line without a key and a section header that breaks off: the good key must
    // survive all of it.
    write(path(), QByteArray("[General]\nwelcomed=true\n\x01\x02 no key here\n[Gen"));
    IniDefaults defaults(path());
    EXPECT_TRUE(defaults.boolForKey("welcomed"));
    defaults.setBool("haptics", false);
    IniDefaults reopened(path());
    EXPECT_TRUE(reopened.boolForKey("welcomed"));
    EXPECT_FALSE(reopened.boolForKey("haptics"));
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".unreadable")));
}

TEST_F(IniDefaultsTest, WhereNothingCanBeWrittenTheValuesHoldForTheRun)
{
    // A plain file stands where a folder is needed, so creating the path fails even for root,
    // which permissions alone would not ensure.
    write(folder.filePath(QStringLiteral("blocker")), "a file, not a folder");
    const QString unwritable = folder.filePath(QStringLiteral("blocker/Nolta/Nolta.conf"));
    IniDefaults defaults(unwritable);
    defaults.setBool("haptics", false);
    defaults.setString("artworkSearchURL", "https://example.org/search");
    EXPECT_FALSE(defaults.boolForKey("haptics"));
    EXPECT_EQ(defaults.stringForKey("artworkSearchURL"), "https://example.org/search");
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(IniDefaultsTest, TextsWithCommasReadBackWhole)
{
    {
        IniDefaults defaults(path());
        defaults.setString("artworkSearchURL", "https://example.org/?media=music,song&term=");
    }
    EXPECT_EQ(IniDefaults(path()).stringForKey("artworkSearchURL"), "https://example.org/?media=music,song&term=");
    // By hand, without quotes, QSettings reads a list.
    write(path(), "[General]\nartworkSearchURL=https://example.org/?a=1,2\n");
    // The two list items, split at the comma, must come back joined as one text.
    EXPECT_EQ(IniDefaults(path()).stringForKey("artworkSearchURL"), "https://example.org/?a=1,2");
}

}  // namespace
