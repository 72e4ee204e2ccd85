#include "Shelf/ShelfFile.h"

#include "TextEscaping.h"

#include <nlohmann/json.hpp>


#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <random>
#include <unordered_set>

namespace nolta::ShelfFile {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads to the end, but never more than `limit` bytes: a file that grows while it is read, or that reports
// no size (a proc file), stops there. None on an error; `tooLarge` when the limit was passed.
std::optional<std::string> readAll(int fd, std::size_t limit, bool& tooLarge)
{
    std::string bytes;
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > limit) {
            tooLarge = true;
            return std::nullopt;
        }
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            tooLarge = true;
            return std::nullopt;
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

// A file of a free name in place of `pattern`'s trailing "XXXXXX", opened for writing and made as open()
// makes files, 0666 less the umask (mkstemp's are 0600); its descriptor and `name`, or -1 with errno.
int createTemporary(const std::string& pattern, std::string& name)
{
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = pattern;
        for (std::size_t i = name.size() - temporarySuffix.size(); i < name.size(); ++i) {
            name[i] = letters[letter(random)];
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;  // errno is EEXIST
}

// "<file>.unreadable", then "<file>.unreadable.2" and on.
std::string keptName(const std::filesystem::path& file, int number)
{
    std::string name = file.string() + ".unreadable";
    if (number > 1) {
        name += "." + std::to_string(number);
    }
    return name;
}

constexpr int keptNames = 1000;

// The shelf's shape read from the parser's events, so that no document is built: the top level an array,
// each element an object whose last "id" and "url" members are strings; other members are skipped.
class ShelfReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<ShelfItem> items;

    bool null() override { return value(nullptr); }
    bool boolean(bool) override { return value(nullptr); }
    bool number_integer(number_integer_t) override { return value(nullptr); }
    bool number_unsigned(number_unsigned_t) override { return value(nullptr); }
    bool number_float(number_float_t, const string_t&) override { return value(nullptr); }
    bool string(string_t& text) override { return value(&text); }
    bool binary(binary_t&) override { return value(nullptr); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override
    {
        if (depth_ == entryDepth) {
            member_ = name == "id" ? &id_ : name == "url" ? &url_ : nullptr;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static constexpr int entryDepth = 2;  // inside the top array's objects

    // A scalar: at the top or as an element it breaks the shape; an entry's member takes it.
    bool value(string_t* text)
    {
        if (depth_ < entryDepth) {
            return false;
        }
        if (depth_ == entryDepth && member_) {
            *member_ = text ? std::optional(std::move(*text)) : std::nullopt;
        }
        return true;
    }

    bool open(bool object)
    {
        if ((depth_ == 0 && object) || (depth_ == 1 && !object)) {
            return false;
        }
        if (depth_ == 1) {
            id_.reset();
            url_.reset();
        } else if (depth_ == entryDepth && member_) {
            member_->reset();  // a container where a string belongs
        }
        return ++depth_ <= maximumDepth;
    }

    bool close()
    {
        --depth_;
        if (depth_ != 1) {
            return true;
        }
        member_ = nullptr;
        if (!id_ || !url_) {
            return false;
        }
        const auto parsed = Uuid::parse(*id_);
        // The store never writes one id twice; views key their tiles by it.
        if (!parsed || !isURL(*url_) || !ids_.insert(*parsed).second) {
            return false;
        }
        items.push_back({*parsed, std::move(*url_)});
        return true;
    }

    int depth_ = 0;
    std::optional<std::string> id_;
    std::optional<std::string> url_;
    std::optional<std::string>* member_ = nullptr;
    std::unordered_set<Uuid> ids_;
};

}  // namespace

Contents read(const std::filesystem::path& file)
{
    // Non-blocking, so that a FIFO cannot stall the start at open; only a regular file is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {};
    }
    Contents contents;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        contents.bytes = readAll(fd, maximumSize, contents.tooLarge);
    }
    ::close(fd);
    return contents;
}

std::optional<std::string> encode(const std::vector<ShelfItem>& items)
{
    std::string out;
    out.reserve(2 + items.size() * 96);
    out.push_back('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        out += "{\"id\":\"";
        out += items[i].id.string();
        out += "\",\"url\":";
        if (!appendJsonString(out, items[i].url, MalformedUtf8::refuse)) {
            return std::nullopt;
        }
        out.push_back('}');
    }
    out.push_back(']');
    return out;
}

std::optional<std::vector<ShelfItem>> decode(std::string_view bytes)
{
    ShelfReader reader;
    // nlohmann refuses invalid UTF-8 and anything after the value, as a shelf file must.
    if (!nlohmann::json::sax_parse(bytes, &reader)) {
        return std::nullopt;
    }
    return std::move(reader.items);
}

bool isURL(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return false;
    }
    for (const char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    for (std::size_t at = url.find('%', colon); at != std::string_view::npos; at = url.find('%', at + 1)) {
        if (at + 2 >= url.size() || hexDigitValue(url[at + 1]) < 0 || hexDigitValue(url[at + 2]) < 0) {
            return false;
        }
    }
    return true;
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
    rest = rest.substr(0, rest.find_first_of("?#"));

    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        if (i + 2 >= rest.size()) {
            return std::nullopt;
        }
        const int high = hexDigitValue(rest[i + 1]);
        const int low = hexDigitValue(rest[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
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

std::error_code writeAtomically(const std::filesystem::path& file, std::string_view bytes)
{
    const auto failure = [] { return std::error_code(errno, std::generic_category()); };
    const auto folder = file.parent_path();
    const std::string pattern = (folder / (temporaryPrefix(file) + std::string(temporarySuffix))).string();
    std::string temporary;
    int fd = createTemporary(pattern, temporary);
    if (fd < 0 && errno == ENOENT) {
        std::error_code created;
        std::filesystem::create_directories(folder, created);
        if (created) {
            return created;
        }
        fd = createTemporary(pattern, temporary);
    }
    if (fd < 0) {
        return failure();
    }
    // The replacement keeps the permissions the file had; a new one has those of any new file.
    struct stat existing;
    if (::stat(file.c_str(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 0777);
    }
    std::error_code error;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        error = failure();
    }
    if (::close(fd) != 0 && !error) {
        error = failure();
    }
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = failure();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself is durable only once the folder's entry is on disk.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

void keepUnreadable(const std::filesystem::path& file)
{
    const auto bytes = read(file).bytes;
    if (!bytes) {
        return;
    }
    // Written completely under a temporary name first, then linked to a free name: link() never replaces.
    const std::string pattern = (file.parent_path() / (temporaryPrefix(file) + std::string(temporarySuffix))).string();
    std::string temporary;
    for (int number = 1; number < keptNames; ++number) {
        const std::string name = keptName(file, number);
        struct stat kept;
        if (::lstat(name.c_str(), &kept) == 0) {
            if (static_cast<off_t>(bytes->size()) == kept.st_size && read(name).bytes == bytes) {
                break;  // kept at an earlier start
            }
            continue;
        }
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
        if (::link(temporary.c_str(), name.c_str()) == 0 || errno != EEXIST) {
            break;
        }
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
    }
}

std::optional<std::filesystem::path> setAside(const std::filesystem::path& file)
{
    for (int number = 1; number < keptNames; ++number) {
        const std::string name = keptName(file, number);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            return name;
        }
        if (errno == EINVAL) {
            // A file system that cannot rename without replacing: link() never replaces.
            if (::link(file.c_str(), name.c_str()) == 0) {
                ::unlink(file.c_str());
                return name;
            }
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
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
