#pragma once

#include "NowPlayingInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace nolta {

// The cover bytes behind a player's art URL: a local file:// URL (a regular file of at most 16 MiB) or a
// base64 data: URL, either only when its bytes begin like a PNG, JPEG, GIF, WebP or BMP image, so that no
// other file a player names is passed on. Anything else gives none; the program finds such covers by itself. A file is read again
// only when the URL or the file (size, time, inode) changed, so the 2 s poll stays cheap.
class ArtworkLoader {
public:
    static constexpr std::size_t maximumSize = 16 * 1024 * 1024;

    ArtworkBytes load(const std::string& artUrl);
    // The cover of a track: the art URL's; when that gives nothing and the track is a local file:// URL, the
    // picture embedded in the file or the image beside it (see embeddedOrFolderArtwork). Each is read again
    // only when its URL or its file changed; for the track also when its folder changed.
    ArtworkBytes load(const std::string& artUrl, const std::string& trackUrl);

    // The local path a file:// URL names, or none (another host, a malformed escape, a NUL byte).
    static std::optional<std::string> pathFromFileUrl(std::string_view url);
    static ArtworkBytes decodeDataUrl(std::string_view url);
    // The image file at `path`; a file that does not begin like an image is not read further.
    static ArtworkBytes readFile(const std::string& path);
    // Whether `bytes` begin with the signature of a PNG, JPEG, GIF, WebP or BMP file.
    static bool isImage(std::span<const std::uint8_t> bytes);

private:
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    struct Cached {
        bool filled = false;
        std::string url;
        std::optional<FileStamp> stamp;
        std::optional<FileStamp> folderStamp;
        ArtworkBytes bytes;
    };
    static std::optional<FileStamp> stampOf(const std::string& path);

    Cached art_;    // behind the art URL
    Cached track_;  // inside or beside the track's file
};

}  // namespace nolta
