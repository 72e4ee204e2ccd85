#pragma once

#include "platform/Thumbnailer.h"

#include <QString>

#include <memory>

class QThreadPool;

namespace nolta {

// Pictures of files on a small pool of threads: a fresh picture from the freedesktop thumbnail cache,
// else an image file decoded at the size asked for (never at full size where the format allows), else
// the MIME type's icon from the icon theme ("folder" for folders, a generic icon for a missing file).
// Needs the QGuiApplication (icons are rendered through QIcon).
class QtThumbnailer final : public Thumbnailer {
public:
    static constexpr int maxConcurrentLoads = 3;

    // `cacheHome` holds the "thumbnails" folder; the XDG cache home by default.
    explicit QtThumbnailer(QString cacheHome = {});
    ~QtThumbnailer() override;  // waits for the loads under way

    void load(const std::string& fileURL, double pointSize, double scale, Completion done) override;

    // The picture at most `pixels` square, made on the calling thread.
    ImagePtr make(const std::string& fileURL, int pixels) const;

private:
    QString thumbnailFolder_;
    std::unique_ptr<QThreadPool> pool_;
};

}  // namespace nolta
