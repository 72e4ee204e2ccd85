#include "platform/linux/qt/QtThumbnailer.h"

#include "platform/linux/qt/QtImageCodec.h"
#include "platform/linux/xdg/XdgPaths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <semaphore>

namespace nolta {

namespace {

// Cached thumbnails are named by a hash of the URI, so a single character escaped differently
// would miss them; hence GLib's spelling. The path must be absolute; a failed conversion gives an
// empty string. GLib's string is owned here and freed after the copy.
QString glibUri(const QString& path)
{
    gchar* uri = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, nullptr);
    if (!uri) {
        return {};
    }
    QString text = QString::fromUtf8(uri);
    g_free(uri);
    return text;
}

// The icon theme's loader keeps shared caches; one icon at a time.
std::mutex& iconMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Takes the first name that yields a picture, so callers list names from the most to the least
// specific. The lock covers the rendering as well as the lookup, and it is not recursive: never
// call this while holding it. Null when no name works.
QImage themeIcon(const QStringList& names, int pixels)
{
    std::lock_guard lock(iconMutex());
    for (const QString& name : names) {
        if (name.isEmpty()) {
            continue;
        }
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            const QImage image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
            if (!image.isNull()) {
                return image;
            }
        }
    }
    return {};
}

// What stands in when even the icon theme has nothing: a plain sheet of paper.
QImage drawnGenericIcon(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 236, 236));
    // At 100 pixels the sheet is 70 wide from x = 15 and 84 high from y = 8, with corners of
    // radius 6.
    const qreal width = pixels * 0.7;
    painter.drawRoundedRect(QRectF((pixels - width) / 2, pixels * 0.08, width, pixels * 0.84), pixels * 0.06,
                            pixels * 0.06);
    return image;
}

constexpr const char* genericIconName = "application-x-generic";

// The text of a PNG's uncompressed text chunk (tEXt, or iTXt without compression) named `keyword`. Read
// here because Qt's reader splits keys at their first colon, and every thumbnail key has two.
QByteArray pngText(const QByteArray& png, QByteArrayView keyword)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    // The length is given because the array also holds a terminating zero, which the file does
    // not.
    if (!png.startsWith(QByteArrayView(signature, 8))) {
        return {};
    }
    qsizetype at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum: 12 bytes besides
    // the data.
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
        const quint32 length = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        // The length comes from the file, so it is held against what is left before any view is
        // made of it. At offset 8 of a 100-byte file, at most 80 bytes of data fit.
        if (length > quint32(png.size() - at - 12)) {
            return {};
        }
        const QByteArrayView type(png.constData() + at + 4, 4);
        const QByteArrayView data(png.constData() + at + 8, length);
        // The zero after the keyword must match too, or a longer key with the same beginning would
        // be taken for it.
        if ((type == "tEXt" || type == "iTXt") && data.startsWith(keyword) && data.size() > keyword.size()
            && data[keyword.size()] == '\0') {
            QByteArrayView text = data.sliced(keyword.size() + 1);
            if (type == "iTXt") {
                // compression flag, method, language tag\0, translated keyword\0, text
                if (text.size() < 2 || text[0] != 0) {
                    return {};
                }
                text = text.sliced(2);
                for (int field = 0; field < 2; ++field) {
                    const qsizetype end = text.indexOf('\0');
                    if (end < 0) {
                        return {};
                    }
                    text = text.sliced(end + 1);
                }
            }
            return text.toByteArray();
        }
        if (type == "IEND") {
            break;
        }
        at += 12 + qsizetype(length);
    }
    return {};
}

// Makes sure the theme lookup finds the installed themes: outside a desktop Qt may search no folder and
// use "hicolor", which has no MIME-type icons.
void prepareIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    QStringList wanted{QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& dir : XdgPaths::dataDirs()) {
        wanted.append(dir + QStringLiteral("/icons"));
    }
    bool changed = false;
    for (const QString& dir : wanted) {
        // Missing folders go to the end, so the paths already set keep their precedence.
        if (!paths.contains(dir)) {
            paths.append(dir);
            changed = true;
        }
    }
    if (changed) {
        QIcon::setThemeSearchPaths(paths);
    }
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor")) {
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    }
    // Set only when there is no theme, so the desktop's own choice stands.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
}


// The desktop's thumbnailers (freedesktop thumbnail specification): the first .thumbnailer file whose
// MimeType lists `mime` and whose program is installed gives the command.
QStringList thumbnailerCommand(const QMimeType& mime, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir dir(folder + QStringLiteral("/thumbnailers"));
        for (const QString& name : dir.entryList({QStringLiteral("*.thumbnailer")}, QDir::Files, QDir::Name)) {
            // Read by hand: QSettings takes the ";" between the types for a comment.
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly) || file.size() > (64 << 10)) {
                continue;
            }
            QMap<QString, QString> entry;
            bool inEntry = false;
            for (const QByteArray& raw : file.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw).trimmed();
                if (line.startsWith(QLatin1Char('['))) {
                    inEntry = line == QLatin1String("[Thumbnailer Entry]");
                } else if (const auto equals = line.indexOf(QLatin1Char('=')); inEntry && equals > 0) {
                    entry.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
                }
            }
            const QStringList types =
                entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            const QStringList aliases = mime.aliases();
            if (!types.contains(mime.name())
                && std::none_of(aliases.begin(), aliases.end(), [&](const QString& a) { return types.contains(a); })) {
                continue;
            }
            const QString tryExec = entry.value(QStringLiteral("TryExec"));
            if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty()) {
                continue;
            }
            const QStringList command = QProcess::splitCommand(entry.value(QStringLiteral("Exec")));
            if (!command.isEmpty()) {
                return command;
            }
        }
    }
    return {};
}

// The cache's file for `uri` in `folder`: named by the MD5 of the URI.
QString cacheFile(const QString& folder, const QString& uri)
{
    const QByteArray md5 = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png");
}

// Saves `picture` into the shared cache's `folder` as the Thumbnail Managing Standard has it: stamped with
// the file's URI and mtime, readable by the user alone, written aside and renamed into place.
void saveStamped(QImage picture, const QString& thumbnailFolder, const QString& folder, const QString& uri,
                 const QString& mtime)
{
    if (!QDir().mkpath(folder)) {
        return;
    }
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (QString dir = folder; dir.startsWith(thumbnailFolder); dir = QFileInfo(dir).path()) {
        QFile::setPermissions(dir, owner);
    }
    picture.setText(QStringLiteral("Thumb::URI"), uri);
    picture.setText(QStringLiteral("Thumb::MTime"), mtime);
    picture.setText(QStringLiteral("Software"), QStringLiteral("Nolta"));
    QSaveFile file(cacheFile(folder, uri));
    if (file.open(QIODevice::WriteOnly) && picture.save(&file, "png")) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.commit();
    }
}

// At most two thumbnailers run at once, whatever the pool's size.
std::counting_semaphore<2>& thumbnailerSlots()
{
    static std::counting_semaphore<2> running(2);
    return running;
}

}  // namespace

QtThumbnailer::QtThumbnailer(QThreadPool& pool, QString cacheHome, QStringList dataDirs)
    : thumbnailFolder_((cacheHome.isEmpty() ? XdgPaths::cacheHome() : cacheHome) + QStringLiteral("/thumbnails")),
      // A program's own folder, named with its version: a later version tries the files again.
      failFolder_(thumbnailFolder_ + QStringLiteral("/fail/nolta-" NOLTA_VERSION)),
      dataDirs_(std::move(dataDirs)),
      pool_(pool)
{
    if (dataDirs_.isEmpty()) {
        dataDirs_.append(XdgPaths::dataHome());
        dataDirs_.append(XdgPaths::dataDirs());
    }
    std::lock_guard lock(iconMutex());
    prepareIconTheme();
}

QtThumbnailer::~QtThumbnailer()
{
    std::unique_lock lock(mutex_);
    loadEnded_.wait(lock, [this] { return loads_ == 0; });
}

void QtThumbnailer::load(const std::string& fileURL, double pointSize, double scale, Completion done)
{
    const int pixels = std::clamp(static_cast<int>(std::lround(pointSize * scale)), 1, 4096);
    {
        std::lock_guard lock(mutex_);
        ++loads_;
    }
    pool_.start([this, fileURL, pixels, done = std::move(done)] {
        done(make(fileURL, pixels));
        std::lock_guard lock(mutex_);
        --loads_;
        loadEnded_.notify_all();
    });
}

ImagePtr QtThumbnailer::make(const std::string& fileURL, int pixels) const
{
    const QUrl url(QString::fromStdString(fileURL));
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        QImage icon = themeIcon({QString::fromLatin1(genericIconName)}, pixels);
        return QtImageCodec::toImage(icon.isNull() ? drawnGenericIcon(pixels) : icon);
    }
    if (info.isDir()) {
        QImage icon = themeIcon({QStringLiteral("folder")}, pixels);
        return QtImageCodec::toImage(icon.isNull() ? drawnGenericIcon(pixels) : icon);
    }

    // A cached thumbnail counts only while it was made from the file as it is now.
    const QString mtime = QString::number(info.lastModified().toSecsSinceEpoch());
    QStringList uris{glibUri(info.absoluteFilePath())};
    if (!uris.contains(QString::fromStdString(fileURL))) {
        uris.append(QString::fromStdString(fileURL));
    }
    for (const char* size : {"large", "normal"}) {
        for (const QString& uri : uris) {
            QFile file(cacheFile(thumbnailFolder_ + QLatin1Char('/') + QLatin1String(size), uri));
            // A cache thumbnail is at most 256 pixels square; anything much larger is no thumbnail.
            if (!file.open(QIODevice::ReadOnly) || file.size() > (8 << 20)) {
                continue;
            }
            QByteArray png = file.readAll();
            if (pngText(png, "Thumb::MTime") != mtime.toLatin1()) {
                continue;
            }
            QBuffer buffer(&png);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "png");
            if (QImage image = QtImageCodec::readFitting(reader, pixels); !image.isNull()) {
                return QtImageCodec::toImage(image);
            }
        }
    }

    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    if (mime.name().startsWith(QLatin1String("image/"))) {
        QImageReader reader(path);
        if (QImage image = QtImageCodec::readFitting(reader, pixels); !image.isNull()) {
            return QtImageCodec::toImage(image);
        }
    }
    if (QImage image = runThumbnailer(info, mime, uris.front(), mtime, pixels); !image.isNull()) {
        return QtImageCodec::toImage(image);
    }
    QImage icon = themeIcon({mime.iconName(), mime.genericIconName(), QString::fromLatin1(genericIconName)}, pixels);
    return QtImageCodec::toImage(icon.isNull() ? drawnGenericIcon(pixels) : icon);
}

}  // namespace nolta

namespace nolta {

QImage QtThumbnailer::runThumbnailer(const QFileInfo& file, const QMimeType& mime, const QString& uri,
                                     const QString& mtime, int pixels) const
{
    const QStringList command = thumbnailerCommand(mime, dataDirs_);
    if (command.isEmpty() || uri.isEmpty()) {
        return {};
    }
    if (QFile record(cacheFile(failFolder_, uri)); record.open(QIODevice::ReadOnly) && record.size() < (64 << 10)) {
        const QByteArray png = record.readAll();
        if (pngText(png, "Thumb::MTime") == mtime.toLatin1()) {
            return {};
        }
    }
    // An empty picture carrying the file's URI and mtime, so that others read it as they read thumbnails.
    const auto failed = [&] {
        QImage empty(1, 1, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        saveStamped(empty, thumbnailFolder_, failFolder_, uri, mtime);
        return QImage();
    };
    const bool large = pixels > 128;
    const QString size = QString::number(large ? 256 : 128);
    QTemporaryDir work;
    if (!work.isValid()) {
        return {};
    }
    const QString output = work.filePath(QStringLiteral("thumbnail.png"));
    QStringList arguments;
    for (const QString& part : command) {
        // Each code stands for a whole argument: a file name never becomes part of a command.
        if (part == QLatin1String("%i")) {
            arguments.append(file.absoluteFilePath());
        } else if (part == QLatin1String("%u")) {
            arguments.append(uri);
        } else if (part == QLatin1String("%o")) {
            arguments.append(output);
        } else if (part == QLatin1String("%s")) {
            arguments.append(size);
        } else {
            arguments.append(part);
        }
    }
    {
        thumbnailerSlots().acquire();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(arguments.takeFirst(), arguments);
        const bool finished = process.waitForStarted(2000) && process.waitForFinished(thumbnailerTimeoutMs);
        if (!finished) {
            process.kill();
            process.waitForFinished(1000);
        }
        thumbnailerSlots().release();
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            return failed();
        }
    }
    QImage thumbnail;
    if (QImageReader reader(output); !reader.read(&thumbnail) || thumbnail.isNull()) {
        return failed();
    }
    // Into the shared cache, as a file manager would have put it.
    saveStamped(thumbnail, thumbnailFolder_, thumbnailFolder_ + (large ? QStringLiteral("/large") : QStringLiteral("/normal")),
                uri, mtime);
    QImageReader shown(output);
    return QtImageCodec::readFitting(shown, pixels);
}

}  // namespace nolta
