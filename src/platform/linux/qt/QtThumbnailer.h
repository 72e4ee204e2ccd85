#pragma once

#include "platform/Thumbnailer.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

class QFileInfo;
class QImage;
class QMimeType;
class QThreadPool;

namespace nolta {

// Pictures of files on the program's thread pool, whose threads bound how many are made at once: a fresh picture from the freedesktop thumbnail cache,
// else an image file decoded at the size asked for (never at full size where the format allows), else
// the desktop's thumbnailer for the type (/usr/share/thumbnailers), else the MIME type's icon from the icon theme ("folder" for folders, a generic icon for a missing file).
// Needs the QGuiApplication (icons are rendered through QIcon).
class QtThumbnailer final : public Thumbnailer {
public:
    static constexpr int maxConcurrentLoads = 3;
    static constexpr int thumbnailerTimeoutMs = 10000;  // a desktop thumbnailer that runs longer is ended

    // `cacheHome` holds the "thumbnails" folder; the XDG cache home by default. `dataDirs` are searched for
    // "thumbnailers" folders; the XDG data home and data folders by default.
    explicit QtThumbnailer(QThreadPool& pool, QString cacheHome = {}, QStringList dataDirs = {});
    ~QtThumbnailer() override;  // waits for its loads under way

    void load(const std::string& fileURL, double pointSize, double scale, Completion done) override;

    // The picture at most `pixels` square, made on the calling thread.
    ImagePtr make(const std::string& fileURL, int pixels) const;

private:
    // The desktop's thumbnailer for the file's type, at most two at once, its picture also written into
    // the shared cache; a null image when there is none or it fails. A failure is recorded in the cache's
    // fail folder, and the thumbnailer is not run again for the file until its mtime changes.
    QImage runThumbnailer(const QFileInfo& file, const QMimeType& mime, const QString& uri, const QString& mtime,
                          int pixels) const;

    QString thumbnailFolder_;
    QString failFolder_;  // ours within thumbnails/fail
    QStringList dataDirs_;
    QThreadPool& pool_;
    std::mutex mutex_;
    std::condition_variable loadEnded_;
    int loads_ = 0;  // started and not yet completed
};

}  // namespace nolta
