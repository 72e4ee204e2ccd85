/*
 * Runs QtThumbnailer on real files in a temporary folder, with a second temporary folder as the
 * thumbnail cache, and compares the pictures it returns with known colours or with the theme's
 * icons. The tests follow the sources a thumbnail can come from: the picture itself, a cached
 * thumbnail that is still fresh, an external thumbnailer and, when none of these serves, the icon
 * for the file's type. Most call make and look at the result at once; the last one uses load,
 * whose callbacks come from other threads. Some inputs are made by ImageMagick's convert and by
 * ffmpeg, so both have to be installed.
 */
#include "platform/linux/qt/QtThumbnailer.h"

#include "QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QThreadPool>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace nolta;
using namespace nolta::testing;
namespace fs = std::filesystem;

namespace {

// Fully encoded, so a space becomes %20 and Ü becomes %C3%9C. The thumbnail cache names its files
// by the MD5 of this very text, so it has to be formed the same way here as in cache and in the
// tests that look a thumbnail up.
std::string fileURL(const fs::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

// A QImage built over foreign bytes does not own them; the copy lets the result outlive the image
// passed in. The image must not be null.
QImage qimage(const ImagePtr& image)
{
    return QImage(image->rgba.data(), image->width, image->height, image->width * 4, QImage::Format_RGBA8888).copy();
}

QColor centre(const ImagePtr& image)
{
    return qimage(image).pixelColor(image->width / 2, image->height / 2);
}

// The icon a fallback should show, as tightly packed straight RGBA, so that it can be compared
// byte for byte with a thumbnail. The ratio of 1.0 keeps pixels from being multiplied for a dense
// screen. For a name the theme lacks the pixmap is null, which leaves 0 × 0 and no bytes; a test
// that relies on the comparison should check for that first.
ImagePtr rendered(const char* iconName, int pixels)
{
    QImage image = QIcon::fromTheme(QString::fromLatin1(iconName)).pixmap(QSize(pixels, pixels), 1.0).toImage();
    image = image.convertToFormat(QImage::Format_RGBA8888);
    auto result = std::make_shared<Image>(Image{image.width(), image.height(), {}});
    for (int y = 0; y < image.height(); ++y) {
        result->rgba.insert(result->rgba.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 4);
    }
    return result;
}

// Gives each test its own pool, files and cache, so that no thumbnail made or recorded by one test
// is found by another.
class QtThumbnailerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pixmaps and theme icons need a GUI application, so it has to exist before a test body
        // runs.
        qtTestApplication();
        pool.setMaxThreadCount(QtThumbnailer::maxConcurrentLoads);  // as the program's
    }

    // A thumbnail as a desktop's thumbnailer would have cached it for `file`.
    void cache(const fs::path& file, const char* size, QColor colour, qint64 mtime)
    {
        // File name and stamps follow the shared thumbnail specification: MD5 of the URI as the
        // name, with the URI and the modification time as texts inside the PNG. The time is a
        // parameter, so a test can store a stale one.
        const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded);
        const QByteArray md5 = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
        const QString folder = QString::fromStdString((cacheHome.path() / "thumbnails" / size).string());
        QDir().mkpath(folder);
        // The size argument picks just the folder; the picture is 256 × 192 in either. At 4:3,
        // fitting it into 224 gives 224 × 168.
        QImage thumbnail(256, 192, QImage::Format_RGB32);
        thumbnail.fill(colour);
        thumbnail.setText(QStringLiteral("Thumb::URI"), uri);
        thumbnail.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
        // A failed assertion here leaves this helper alone; the calling test goes on.
        ASSERT_TRUE(thumbnail.save(folder + QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png")));
    }

    // Whole seconds, the unit of the Thumb::MTime stamp. A new QFileInfo for each call reads the
    // time as it is now, also after a test has changed it.
    static qint64 mtimeOf(const fs::path& file)
    {
        return QFileInfo(QString::fromStdString(file.string())).lastModified().toSecsSinceEpoch();
    }

    // Thumbnailers use this pool and do not own it. Being local to the test bodies, they are gone
    // before it is destroyed.
    QThreadPool pool;
    TemporaryFolder files{"nolta-thumbnail-files-"};
    TemporaryFolder cacheHome{"nolta-thumbnail-cache-"};
};

TEST_F(QtThumbnailerTest, PicturesAreDecodedAtTheSizeAskedFor)
{
    // The spaces and the umlaut make the file's path differ from its URL, so a thumbnailer that
    // did not decode the URL would not find it.
    const fs::path png = files.path() / "Bild mit Ümlaut.png";
    QImage wide(300, 150, QImage::Format_RGB32);
    wide.fill(QColor(0, 200, 0));
    ASSERT_TRUE(wide.save(QString::fromStdString(png.string())));
    const fs::path small = files.path() / "klein.png";
    QImage tiny(40, 20, QImage::Format_RGB32);
    tiny.fill(QColor(200, 0, 0));
    ASSERT_TRUE(tiny.save(QString::fromStdString(small.string())));
    const fs::path jpeg = files.path() / "photo.jpg";
    // 108 million pixels, more than the 8000 × 8000 at which QtImageCodec refuses a picture; a
    // thumbnail is still expected. If convert is not installed, execute returns a negative code
    // and the test fails instead of being skipped.
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("12000x9000"), QStringLiteral("xc:#3366cc"),
                                 QString::fromStdString(jpeg.string())}),
              0);

    const QtThumbnailer thumbnailer(pool, QString::fromStdString(cacheHome.path().string()));
    const struct {
        fs::path file;
        int pixels;
        QSize size;
        QColor colour;
    } cases[] = {
        {png, 112, {112, 56}, QColor(0, 200, 0)},
        {small, 112, {40, 20}, QColor(200, 0, 0)},  // never enlarged
        {jpeg, 224, {224, 168}, QColor(0x33, 0x66, 0xcc)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const auto image = thumbnailer.make(fileURL(c.file), c.pixels);
        ASSERT_TRUE(image);
        EXPECT_EQ(QSize(image->width, image->height), c.size);
        const QColor got = centre(image);
        // The tolerance leaves room for the JPEG's rounding; the two PNGs would need none.
        EXPECT_NEAR(got.red(), c.colour.red(), 6);
        EXPECT_NEAR(got.green(), c.colour.green(), 6);
        EXPECT_NEAR(got.blue(), c.colour.blue(), 6);
    }
}

// Screenshots and optimised pictures are often stored with a palette or in grey levels, not as truecolour.
TEST_F(QtThumbnailerTest, PalettedAndGreyPicturesShowTheirOwnColours)
{
    // Each entry asks convert for one kind of stored PNG. The small rectangle in the 8-bit case
    // puts a second colour into the palette and stays in the corner, away from the centre that is
    // measured. The grey with alpha tells straight from premultiplied values: 0x40 is 64, and
    // multiplied by its alpha of 192 / 255 it would come out near 48, far outside the tolerance of
    // 2.
    const struct {
        const char* name;
        QStringList convert;  // ImageMagick's arguments before the output file
        QColor colour;
    } cases[] = {
        {"palette-1bit.png", {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:#20a040")},
         QColor(0x20, 0xa0, 0x40)},
        {"palette-8bit.png",
         {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:#c03020"), QStringLiteral("-fill"),
          QStringLiteral("#2040c0"), QStringLiteral("-draw"), QStringLiteral("rectangle 0,0 20,20"),
          QStringLiteral("-define"), QStringLiteral("png:color-type=3")},
         QColor(0xc0, 0x30, 0x20)},
        {"grey.png",
         {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:#808080"), QStringLiteral("-define"),
          QStringLiteral("png:color-type=0")},
         QColor(0x80, 0x80, 0x80)},
        {"grey-alpha.png",
         {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:#404040c0"), QStringLiteral("-define"),
          QStringLiteral("png:color-type=4")},
         QColor(0x40, 0x40, 0x40, 0xc0)},
        {"deep.png",
         {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:#3366cc"), QStringLiteral("-depth"),
          QStringLiteral("16")},
         QColor(0x33, 0x66, 0xcc)},
    };
    const QtThumbnailer thumbnailer(pool, QString::fromStdString(cacheHome.path().string()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = files.path() / c.name;
        ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                    c.convert + QStringList{QString::fromStdString(file.string())}),
                  0);
        // Two reductions and one size larger than the picture, at which it has to keep its own 300
        // × 200.
        for (const int pixels : {112, 224, 400}) {
            SCOPED_TRACE(pixels);
            const auto image = thumbnailer.make(fileURL(file), pixels);
            ASSERT_TRUE(image);
            const int side = std::min(pixels, 300);
            // Qt works the shorter side out in integers and cuts the fraction: at 112 the height
            // is 112 * 200 / 300 = 74, at 224 it is 149.
            EXPECT_EQ(QSize(image->width, image->height), QSize(300, 200).scaled(side, side, Qt::KeepAspectRatio));
            const QColor got = centre(image);
            EXPECT_NEAR(got.red(), c.colour.red(), 2);
            EXPECT_NEAR(got.green(), c.colour.green(), 2);
            EXPECT_NEAR(got.blue(), c.colour.blue(), 2);
            EXPECT_NEAR(got.alpha(), c.colour.alpha(), 2);
        }
    }
}

// The files hold plain text, which has no picture of its own, so red or blue can come only from
// the cache, and the colour tells from which folder: red stands for large, blue for normal.
TEST_F(QtThumbnailerTest, AFreshCachedThumbnailIsTakenAStaleOneIsNot)
{
    const fs::path report = files.path() / "Bericht 1.txt";
    const fs::path stale = files.path() / "alt.txt";
    const fs::path normalOnly = files.path() / "mittel.txt";
    for (const auto& file : {report, stale, normalOnly}) {
        writeFile(file, "Text");
    }
    cache(report, "large", Qt::red, mtimeOf(report));
    cache(report, "normal", Qt::blue, mtimeOf(report));
    // Stamped a minute before the file's real time, so it describes an earlier state of the file
    // and must be passed over.
    cache(stale, "large", Qt::red, mtimeOf(stale) - 60);
    cache(normalOnly, "normal", Qt::blue, mtimeOf(normalOnly));

    const QtThumbnailer thumbnailer(pool, QString::fromStdString(cacheHome.path().string()));
    // Both sizes are cached for this file. At 224 pixels the large one has to win.
    const auto fromLarge = thumbnailer.make(fileURL(report), 224);
    EXPECT_EQ(QSize(fromLarge->width, fromLarge->height), QSize(224, 168));
    EXPECT_EQ(centre(fromLarge), QColor(Qt::red));
    // With no large thumbnail there, the normal one is used.
    EXPECT_EQ(centre(thumbnailer.make(fileURL(normalOnly), 112)), QColor(Qt::blue));
    // The stale thumbnail is not shown, so what remains is the icon for text, compared byte for
    // byte.
    EXPECT_EQ(thumbnailer.make(fileURL(stale), 112)->rgba, rendered("text-x-generic", 112)->rgba);
}

TEST_F(QtThumbnailerTest, OtherFilesShowTheirThemeIcon)
{
    const fs::path text = files.path() / "Notizen.txt";
    writeFile(text, "Hallo\n");
    const fs::path folder = files.path() / "Ordner";
    fs::create_directory(folder);
    const fs::path notAPicture = files.path() / "kaputt.png";  // named like a picture, holding none
    writeFile(notAPicture, "no picture here");

    const QtThumbnailer thumbnailer(pool, QString::fromStdString(cacheHome.path().string()));
    // The folder's URL ends in a slash, as folder URLs may. The PDF is never created, so its icon
    // can follow from the name alone.
    const struct {
        std::string url;
        const char* icon;
    } cases[] = {
        {fileURL(text), "text-x-generic"},
        {fileURL(folder) + "/", "folder"},
        {fileURL(files.path() / "weg.pdf"), "application-x-generic"},
        {fileURL(notAPicture), "image-x-generic"},  // its type by name, its picture unreadable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto expected = rendered(c.icon, 112);
        // Without this, a theme that lacks the icon would make the expected picture empty and the
        // comparison below meaningless.
        ASSERT_FALSE(expected->rgba.empty()) << "the icon theme has no " << c.icon;
        const auto image = thumbnailer.make(c.url, 112);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->rgba, expected->rgba);
    }
    // Had the theme the same picture for different names, the cases above would match whichever
    // icon was chosen.
    EXPECT_NE(rendered("text-x-generic", 112)->rgba, rendered("folder", 112)->rgba);
}

// A video has no picture Qt reads: the desktop's thumbnailer makes one, and leaves it in the shared cache
// as the thumbnail specification says, where the next look finds it.
TEST_F(QtThumbnailerTest, AVideoGetsTheDesktopThumbnailersPictureWhichLandsInTheSharedCache)
{
    const fs::path video = files.path() / "Film mit Leerzeichen.mp4";
    // Two seconds of a single colour, so it does not matter which frame the thumbnailer picks.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("color=c=0x2060d0:s=320x240:d=2"), QStringLiteral("-pix_fmt"),
                                 QStringLiteral("yuv420p"), QString::fromStdString(video.string())}),
              0);
    const QtThumbnailer thumbnailer(pool, QString::fromStdString(cacheHome.path().string()));
    const auto image = thumbnailer.make(fileURL(video), 224);
    ASSERT_TRUE(image);
    const QColor got = centre(image);
    // Wider than for still pictures: the colour passes through YUV and a lossy video codec.
    EXPECT_NEAR(got.red(), 0x20, 12);
    EXPECT_NEAR(got.green(), 0x60, 12);
    EXPECT_NEAR(got.blue(), 0xd0, 12);

    // The place is worked out here independently of the thumbnailer, from the URI alone, as
    // another program sharing the cache would do it. A request for 224 pixels belongs in the large
    // folder, whose pictures measure at most 256 on a side, which is why the stored size is
    // checked against 256 and not 224.
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(video.string())).toString(QUrl::FullyEncoded);
    const QByteArray md5 = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
    const QString cached = QString::fromStdString((cacheHome.path() / "thumbnails" / "large").string()) +
                           QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png");
    const QImage stored(cached);
    ASSERT_FALSE(stored.isNull()) << cached.toStdString();
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::URI")), uri);
    // This stamp lets a later look tell whether the thumbnail still fits the file.
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(video)));
    EXPECT_LE(std::max(stored.width(), stored.height()), 256);
    // A thumbnail can reveal what a private file shows, so neither the group nor others may read
    // it.
    EXPECT_EQ(QFileInfo(cached).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_EQ(QDir(QFileInfo(cached).path()).entryList(QDir::Files).size(), 1);  // nothing left aside
}

// A thumbnailer that fails leaves a record in our own fail folder, stamped like a thumbnail; while the file's
// mtime stays, no later look (of this Nolta or the next) runs it again, and a changed file is tried anew.
TEST_F(QtThumbnailerTest, AFailingThumbnailerIsRecordedAndNotRunAgainUntilTheFileChanges)
{
    // Stands in for a system data folder: the thumbnailer looks for its entries in the
    // thumbnailers folder below it. The three cases fail in different ways: by exit code, by
    // success without an output file, and by success with an output that is no PNG.
    const TemporaryFolder data{"nolta-thumbnailers-"};
    fs::create_directories(data.path() / "thumbnailers");
    const fs::path runs = data.path() / "runs";
    const struct {
        const char* name;
        const char* script;  // what the thumbnailer does besides counting its runs
    } cases[] = {
        {"exits-1", "exit 1"},
        {"writes-nothing", "exit 0"},
        {"writes-no-png", "echo kein Bild > \"$2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count at zero for each case.
        fs::remove(runs);
        const fs::path script = data.path() / (std::string(c.name) + ".sh");
        // The script first adds a line with its URI to the runs file, then fails in the way of the
        // case. From the Exec line below, %u arrives as $1 and %o, the file to write, as $2.
        writeFile(script, "#!/bin/sh\necho \"$1\" >> '" + runs.string() + "'\n" + c.script + "\n");
        fs::permissions(script, fs::perms::owner_all);
        // The same file name in each case, so the entry of the case before is replaced and just
        // one thumbnailer claims text/plain.
        writeFile(data.path() / "thumbnailers" / "failing.thumbnailer",
                  "[Thumbnailer Entry]\nTryExec=" + script.string() + "\nExec=" + script.string() +
                      " %u %o\nMimeType=text/plain;\n");
        // The name differs from case to case, and with it the MD5, so a failure recorded for one
        // case cannot answer for another.
        const fs::path text = files.path() / (std::string(c.name) + " Notiz.txt");
        writeFile(text, "Notiz");
        const QString uri = QUrl::fromLocalFile(QString::fromStdString(text.string())).toString(QUrl::FullyEncoded);
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex());
        const QString failFolder = QString::fromStdString((cacheHome.path() / "thumbnails" / "fail").string());
        // One line per run. Before the first run the file does not exist, which counts as 0.
        const auto runCount = [&] {
            QFile file(QString::fromStdString(runs.string()));
            return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
        };
        const QString cache = QString::fromStdString(cacheHome.path().string());
        const QStringList dataDirs{QString::fromStdString(data.path().string())};

        for (int look = 0; look < 3; ++look) {
            // Nothing kept in memory can carry over from one look to the next, so the count of 1
            // after three looks is owed to the record on disk.
            const QtThumbnailer thumbnailer(pool, cache, dataDirs);  // each look a Nolta of its own
            const auto image = thumbnailer.make(fileURL(text), 112);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->rgba, rendered("text-x-generic", 112)->rgba);
        }
        EXPECT_EQ(runCount(), 1);
        // The program's own folder, named with its version.
        const QStringList programs = QDir(failFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(programs.size(), 1);
        EXPECT_TRUE(programs.front().startsWith(QLatin1String("nolta-"))) << programs.front().toStdString();
        const QString record = failFolder + QLatin1Char('/') + programs.front() + QLatin1Char('/') + md5 + QStringLiteral(".png");
        const QImage stamped(record);
        ASSERT_FALSE(stamped.isNull()) << record.toStdString();
        EXPECT_EQ(stamped.text(QStringLiteral("Thumb::URI")), uri);
        EXPECT_EQ(stamped.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(text)));
        EXPECT_EQ(QFileInfo(record).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        EXPECT_EQ(QDir(QFileInfo(record).path()).entryList(QDir::Files).size(), 1);

        // Ten seconds, since the stamp counts whole seconds and a smaller step might not change
        // it. Of the two looks that follow, the first runs the script and renews the record, the
        // second finds it, which brings the count from 1 to 2.
        fs::last_write_time(text, fs::last_write_time(text) + std::chrono::seconds(10));
        for (int look = 0; look < 2; ++look) {
            QtThumbnailer(pool, cache, dataDirs).make(fileURL(text), 112);
        }
        EXPECT_EQ(runCount(), 2);
        EXPECT_EQ(QImage(record).text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(text)));
        // The cases share one fail folder, and each expects to find exactly one record in it.
        fs::remove(record.toStdString());
    }
}

// Loads a file, a folder, a path that does not exist, a web address and the first file once more;
// each has to call back with a picture. The main thread blocks while it waits and runs no event
// loop, so a load that needed one there would run into the time limit.
TEST_F(QtThumbnailerTest, LoadsRunOffTheCallingThreadAndAlwaysComplete)
{
    const fs::path text = files.path() / "a.txt";
    writeFile(text, "a");
    QtThumbnailer thumbnailer(pool, QString::fromStdString(cacheHome.path().string()));
    std::mutex mutex;
    std::condition_variable finished;
    // Filled in the order the loads finish, which need not be that of the URLs, so the checks
    // below hold for whichever result they meet.
    std::vector<std::pair<std::thread::id, ImagePtr>> results;
    const std::string urls[] = {fileURL(text), fileURL(files.path()), fileURL(files.path() / "missing"),
                                "https://example.com/x.png", fileURL(text)};
    for (const auto& url : urls) {
        // The callback uses the test's locals by reference, so the test must not end before the
        // last call. Notifying with the lock still held keeps the waiting thread from going on
        // until the result is stored and notify_all has returned.
        thumbnailer.load(url, 112, 2.0, [&](ImagePtr image) {
            std::lock_guard lock(mutex);
            results.emplace_back(std::this_thread::get_id(), std::move(image));
            finished.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(finished.wait_for(lock, std::chrono::seconds(20), [&] { return results.size() == std::size(urls); }));
    for (const auto& [thread, image] : results) {
        EXPECT_NE(thread, std::this_thread::get_id());
        ASSERT_TRUE(image);
        EXPECT_GT(image->width, 0);
        // 112 points at a scale of 2.0 make 224 pixels at most.
        EXPECT_LE(std::max(image->width, image->height), 224);
    }
}

}  // namespace
