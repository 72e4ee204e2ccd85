/*
 * Turns shelf entries into JSON bytes and back, and moves those bytes to and from disk. encode
 * writes the text by hand and refuses bad UTF-8, while decode parses it and accepts the whole list
 * or nothing, using localPath to test each URL. writeAtomically and keepUnreadable both fill a
 * temporary file next to the target before giving it its final name. Their temporaries share one
 * name pattern, by which removeStaleTemporaries finds leftovers, so it must not run while either
 * of them is at work on the same file.
 */
#include "Shelf/ShelfFile.h"

#include <nlohmann/json.hpp>


#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <unordered_set>

namespace nolta::ShelfFile {

namespace {

// Length of the UTF-8 sequence starting at `p`, or 0 when it is not a valid one (overlong forms,
// surrogates and code points beyond U+10FFFF included).
std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    // Reads p[0] unchecked, so the caller must make sure that p is before end.
    const unsigned char c = p[0];
    if (c < 0x80) {
        return 1;
    }
    std::size_t length;
    // Only the second byte has a range that depends on the first. After E0 it starts at A0 and
    // after F0 at 90, as lower values would be overlong; after ED it ends at 9F to keep surrogates
    // out, and after F4 at 8F to stay within U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the text is refused before
    // p[1] is read.
    if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Appends `text` as a quoted JSON string. On false, `out` is left with the opening quote and
// whatever came before the bad byte, so the caller has to discard it.
bool appendString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(p, end);
            if (length == 0) {
                return false;
            }
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0x0F]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
        ++p;
    }
    out.push_back('"');
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> readAll(int fd)
{
    std::string bytes;
    struct stat info;
    // The size only saves reallocations. The loop below reads until the end of the file, so a file
    // that grows or shrinks meanwhile is still read correctly.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the call before it delivered anything, so the same read is
            // simply tried again.
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write() may take fewer bytes than offered; the rest goes into the next round.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string temporaryPrefix(const std::filesystem::path& file)
{
    // For "shelf.json" this gives ".shelf.json.", and with the suffix the pattern
    // ".shelf.json.XXXXXX".
    return "." + file.filename().string() + ".";
}

constexpr std::string_view temporarySuffix = "XXXXXX";

}  // namespace

std::optional<std::string> read(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    auto bytes = readAll(fd);
    ::close(fd);
    return bytes;
}

std::optional<std::string> encode(const std::vector<ShelfItem>& items)
{
    std::string out;
    // A rough guess per entry that only spares reallocations; longer URLs still fit, as the string
    // grows.
    out.reserve(2 + items.size() * 96);
    out.push_back('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        out += "{\"id\":\"";
        out += items[i].id.string();
        out += "\",\"url\":";
        if (!appendString(out, items[i].url)) {
            return std::nullopt;
        }
        out.push_back('}');
    }
    out.push_back(']');
    return out;
}

std::optional<std::vector<ShelfItem>> decode(std::string_view bytes)
{
    // nlohmann refuses invalid UTF-8 and anything after the value, as a shelf file must.
    const auto json = nlohmann::json::parse(bytes, nullptr, false);
    // With exceptions turned off, a parse error comes back as a discarded value instead of being
    // thrown.
    if (json.is_discarded() || !json.is_array()) {
        return std::nullopt;
    }
    std::vector<ShelfItem> items;
    items.reserve(json.size());
    std::unordered_set<Uuid> ids;
    for (const auto& element : json) {
        if (!element.is_object()) {
            return std::nullopt;
        }
        const auto id = element.find("id");
        const auto url = element.find("url");
        if (id == element.end() || url == element.end() || !id->is_string() || !url->is_string()) {
            return std::nullopt;
        }
        auto parsed = Uuid::parse(id->get_ref<const std::string&>());
        const auto& text = url->get_ref<const std::string&>();
        // The store never writes one id twice; views key their tiles by it.
        if (!parsed || !localPath(text) || !ids.insert(*parsed).second) {
            return std::nullopt;
        }
        items.push_back({*parsed, text});
    }
    return items;
}

std::optional<std::string> localPath(std::string_view url)
{
    constexpr std::string_view scheme = "file:";
    if (url.size() < scheme.size() || !equalsIgnoringCase(url.substr(0, scheme.size()), scheme)) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(scheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        const auto host = rest.substr(0, slash);
        if (!host.empty() && !equalsIgnoringCase(host, "localhost")) {
            return std::nullopt;
        }
        rest.remove_prefix(slash);
    } else if (!rest.starts_with('/')) {
        return std::nullopt;
    }
    // The cut is made before the escapes are decoded, so "%3F" and "%23" remain part of the path
    // while a bare "?" or "#" ends it.
    rest = rest.substr(0, rest.find_first_of("?#"));

    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        // Both digits must lie inside the text: "%4" at the end has i + 2 equal to the size and is
        // refused, "%41" just fits.
        if (i + 2 >= rest.size()) {
            return std::nullopt;
        }
        const int high = hexValue(rest[i + 1]);
        const int low = hexValue(rest[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Each escape yields one byte, not one character: "%41" gives 4 << 4 | 1 = 0x41, "A", and
        // a non-ASCII letter arrives as several escapes in a row.
        path.push_back(static_cast<char>(high << 4 | low));
        i += 2;
    }
    return path;
}

bool targetExists(std::string_view url)
{
    const auto path = localPath(url);
    // A NUL would cut the path short; no file has one in its name.
    if (!path || path->find('\0') != std::string::npos) {
        return false;
    }
    struct stat info;
    // stat() follows symbolic links, so a link whose target is gone counts as missing, and so does
    // a path that may not be searched.
    return ::stat(path->c_str(), &info) == 0;
}

bool writeAtomically(const std::filesystem::path& file, std::string_view bytes)
{
    const auto folder = file.parent_path();
    const std::string pattern = (folder / (temporaryPrefix(file) + std::string(temporarySuffix))).string();
    // mkostemp writes the chosen name over the X's in place, so the pattern is kept apart for a
    // second attempt.
    std::string temporary = pattern;
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    // The folder is created only once its absence has shown; any other error fails at once.
    if (fd < 0 && errno == ENOENT) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        temporary = pattern;
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        return false;
    }
    // The content must reach the disk before the rename, or a crash could leave the final name
    // pointing at an incomplete file.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is released even when writing failed, and the
    // rename is reached only if everything before it succeeded.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is durable only once the folder's entry is on disk.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a folder that cannot be opened does not change the
    // result.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

void keepUnreadable(const std::filesystem::path& file)
{
    const auto bytes = read(file);
    if (!bytes) {
        return;
    }
    // Written completely under a temporary name first, then linked to a free name: link() never replaces.
    const std::string pattern = (file.parent_path() / (temporaryPrefix(file) + std::string(temporarySuffix))).string();
    std::string temporary;
    for (int number = 1; number < 1000; ++number) {
        std::string name = file.string() + ".unreadable";
        if (number > 1) {
            name += "." + std::to_string(number);
        }
        struct stat kept;
        // lstat() sees the name itself, so even a dangling link counts as taken.
        if (::lstat(name.c_str(), &kept) == 0) {
            // The sizes are compared first, which avoids reading a kept copy that cannot match.
            if (static_cast<off_t>(bytes->size()) == kept.st_size && read(name) == bytes) {
                break;  // kept at an earlier start
            }
            continue;
        }
        // The temporary is written once, for the first free name, and reused if a later number has
        // to be tried.
        if (temporary.empty()) {
            temporary = pattern;
            const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
            if (fd < 0) {
                return;
            }
            const bool written = writeAll(fd, *bytes) && ::fsync(fd) == 0;
            if (::close(fd) != 0 || !written) {
                break;
            }
        }
        // EEXIST means that the name was taken after the lstat() above, so the next number is
        // tried; success and every other error end the search.
        if (::link(temporary.c_str(), name.c_str()) == 0 || errno != EEXIST) {
            break;
        }
    }
    // After a successful link this drops only the second name, and the content stays under the
    // kept one.
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
    }
}

void removeStaleTemporaries(const std::filesystem::path& file)
{
    const std::string prefix = temporaryPrefix(file);
    std::error_code error;
    // With `error` passed in, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // The length has to match as well: for "shelf.json" the prefix has 12 characters, so only
        // names of 18 are removed and a longer one that merely starts alike stays.
        if (name.size() == prefix.size() + temporarySuffix.size() && name.starts_with(prefix)) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace nolta::ShelfFile
