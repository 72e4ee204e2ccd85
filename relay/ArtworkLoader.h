#pragma once

#include "NowPlayingInfo.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace nolta {

// The cover bytes behind a player's art URL: a local file:// URL (a regular file of at most 16 MiB) or a
// base64 data: URL. Anything else gives none; the program finds such covers by itself. A file is read again
// only when the URL or the file (size, time, inode) changed, so the 2 s poll stays cheap.
class ArtworkLoader {
public:
    static constexpr std::size_t maximumSize = 16 * 1024 * 1024;

    ArtworkBytes load(const std::string& artUrl);

    // The local path a file:// URL names, or none (another host, a malformed escape, a NUL byte).
    static std::optional<std::string> pathFromFileUrl(std::string_view url);
    static ArtworkBytes decodeDataUrl(std::string_view url);
    static ArtworkBytes readFile(const std::string& path);

private:
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    std::string cachedUrl_;
    std::optional<FileStamp> cachedStamp_;
    ArtworkBytes cachedBytes_;
    bool cached_ = false;
};

}  // namespace nolta
