/*
 * Turns the URLs a player gives for its art and its track into cover bytes, or a null pointer when
 * nothing usable is found. A file URL becomes a path, is stamped with stat and then read; a data
 * URL is decoded in memory; both end in the same signature check. The art URL is tried first and
 * the track's own file only after it fails. Each of the two sources has its own one-entry cache,
 * which keeps failures as well as covers, so an unchanged bad URL costs no second read or decode.
 */
#include "ArtworkLoader.h"

#include "EmbeddedArtwork.h"
#include "ImageSignature.h"
#include "TextEscaping.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolta {

namespace {

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char holding a non-ASCII byte can have.
bool startsWithIgnoringCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Gives the six bits a character stands for, or -1 for anything outside the standard alphabet,
// including '=', white space and the URL-safe '-' and '_'.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// stat follows symbolic links, so the result describes the link's target.
std::optional<struct stat> statOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st;
}

}  // namespace

bool ArtworkLoader::isImage(std::span<const std::uint8_t> bytes)
{
    return beginsLikeImage(bytes);
}

std::optional<std::string> ArtworkLoader::pathFromFileUrl(std::string_view url)
{
    if (!startsWithIgnoringCase(url, "file://")) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(7);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = rest.substr(0, slash);
    // The length test keeps a longer host that merely starts with "localhost" from passing as the
    // local one.
    if (!host.empty() && !(host.size() == 9 && startsWithIgnoringCase(host, "localhost"))) {
        return std::nullopt;
    }
    rest.remove_prefix(slash);
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text: in "/a%4" the '%' is at 2 and the size is 4, so it
        // is refused, while "/a%41" gives "/aA".
        if (i + 2 >= rest.size()) {
            return std::nullopt;
        }
        const int high = hexDigitValue(rest[i + 1]);
        const int low = hexDigitValue(rest[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An escape such as %00 would end the path early once it is passed on as a C string.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return path;
}

ArtworkBytes ArtworkLoader::decodeDataUrl(std::string_view url)
{
    if (!startsWithIgnoringCase(url, "data:")) {
        return nullptr;
    }
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) {
        return nullptr;
    }
    const std::string_view header = url.substr(5, comma - 5);
    constexpr std::string_view base64Marker = ";base64";
    if (header.size() < base64Marker.size() ||
        !startsWithIgnoringCase(header.substr(header.size() - base64Marker.size()), base64Marker)) {
        return nullptr;
    }
    std::string_view payload = url.substr(comma + 1);
    while (!payload.empty() && payload.back() == '=') {
        payload.remove_suffix(1);
    }
    // One character left over holds only six bits, too few for a byte. The size is bounded here
    // before anything is allocated; the one or two bytes of an incomplete last group are counted
    // in the final check.
    if (payload.size() % 4 == 1 || payload.size() / 4 * 3 > maximumSize) {
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    bytes->reserve(payload.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : payload) {
        const int v = base64Value(c);
        if (v < 0) {
            return nullptr;
        }
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            bytes->push_back(static_cast<std::uint8_t>(bits >> 16));
            bytes->push_back(static_cast<std::uint8_t>(bits >> 8));
            bytes->push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two leftover characters carry 12 bits and three carry 18; the low 4 or 2 are filler and are
    // shifted out. "TWE" gives 79236, whose shifts by 10 and 2 yield 77 and 97, "Ma".
    if (count == 2) {
        bytes->push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (count == 3) {
        bytes->push_back(static_cast<std::uint8_t>(bits >> 10));
        bytes->push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    if (bytes->empty() || bytes->size() > maximumSize || !isImage(*bytes)) {
        return nullptr;
    }
    return bytes;
}

ArtworkBytes ArtworkLoader::readFile(const std::string& path)
{
    // Non-blocking so that a FIFO cannot stall the relay at open; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    ArtworkBytes result;
    std::uint8_t head[12];
    ssize_t headLength = 0;
    // pread leaves the file offset at 0, so the full read below still starts with the first byte.
    const auto headIsImage = [&] {
        do {
            headLength = ::pread(fd, head, sizeof head, 0);
        } while (headLength < 0 && errno == EINTR);
        return headLength > 0 && isImage({head, static_cast<std::size_t>(headLength)});
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) <= maximumSize && headIsImage()) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t filled = 0;
        bool failed = false;
        // One byte more than expected tells a file that grew past the limit while being read.
        while (filled < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + filled, bytes->size() - filled);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) {
                break;
            }
            filled += static_cast<std::size_t>(n);
            // A full buffer means the file has outgrown its stated size, so it doubles, up to one
            // byte over the limit. Filling that last byte ends the loop and the size test below
            // refuses the file.
            if (filled == bytes->size() && filled <= maximumSize) {
                bytes->resize(std::min(bytes->size() * 2, maximumSize + 1));
            }
        }
        // The signature is tested again because the content may have changed since the head was
        // read.
        if (!failed && filled > 0 && filled <= maximumSize && isImage({bytes->data(), filled})) {
            bytes->resize(filled);
            bytes->shrink_to_fit();
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

std::optional<ArtworkLoader::FileStamp> ArtworkLoader::stampOf(const std::string& path)
{
    const auto st = statOf(path);
    if (!st) {
        return std::nullopt;
    }
    return FileStamp{st->st_dev, st->st_ino, st->st_size,
                     static_cast<long long>(st->st_mtim.tv_sec) * 1000000000LL + st->st_mtim.tv_nsec};
}

ArtworkBytes ArtworkLoader::load(const std::string& artUrl)
{
    std::optional<std::string> path = pathFromFileUrl(artUrl);
    std::optional<FileStamp> stamp;
    if (path) {
        // Stamped before reading: a file changed in between is kept under its older stamp, so the
        // next call sees a difference and reads again. Data URLs have no stamp and are compared by
        // text alone.
        stamp = stampOf(*path);
    }
    if (art_.filled && artUrl == art_.url && stamp == art_.stamp) {
        return art_.bytes;
    }
    ArtworkBytes bytes;
    if (path) {
        bytes = stamp ? readFile(*path) : nullptr;
    } else {
        bytes = decodeDataUrl(artUrl);
    }
    art_ = {true, artUrl, stamp, std::nullopt, bytes};
    return bytes;
}

ArtworkBytes ArtworkLoader::load(const std::string& artUrl, const std::string& trackUrl)
{
    if (!artUrl.empty()) {
        if (auto bytes = load(artUrl)) {
            return bytes;
        }
    }
    const std::optional<std::string> path = pathFromFileUrl(trackUrl);
    if (!path) {
        return nullptr;
    }
    // The folder's own stamp changes when an image is put beside the track or taken away.
    const auto stamp = stampOf(*path);
    const auto folderStamp = stampOf(std::filesystem::path(*path).parent_path().string());
    if (track_.filled && trackUrl == track_.url && stamp == track_.stamp && folderStamp == track_.folderStamp) {
        return track_.bytes;
    }
    // A track that cannot be stamped gives no cover, even if its folder holds an image.
    ArtworkBytes bytes = stamp ? embeddedOrFolderArtwork(*path) : nullptr;
    track_ = {true, trackUrl, stamp, folderStamp, bytes};
    return bytes;
}

}  // namespace nolta
