#pragma once

#include "Shelf/ShelfItem.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The shelf file: a JSON array of {"id", "url"} objects, written compact with every "/" escaped.
namespace nolta::ShelfFile {

// The largest file read as a shelf: about 150 000 entries, where a shelf holds a few dozen.
inline constexpr std::size_t maximumSize = 16 * 1024 * 1024;
// Arrays and objects nested deeper than this end the parse; an entry needs two levels.
inline constexpr int maximumDepth = 64;

struct Contents {
    std::optional<std::string> bytes;  // none: missing, not a regular file, unreadable or too large
    bool tooLarge = false;             // more than `maximumSize` bytes, none of them read
};

// The whole file, read without waiting on a FIFO or a device and never past `maximumSize`.
Contents read(const std::filesystem::path& file);

// The file's bytes for `items`; none when a URL is not valid UTF-8 (it could not be read back).
std::optional<std::string> encode(const std::vector<ShelfItem>& items);

// The entries of a shelf file, in file order; none when any piece of it is not of that shape (nothing
// half read): not JSON, not an array, an element without a string "id" and "url", an id not in the 8-4-4-4-12
// form or given twice, a "url" that is not a URL (`isURL`), nesting deeper than `maximumDepth`. An entry
// whose URL is not a local file URL is a valid one: it has no file to find, so the store leaves it out as it
// does an entry whose file is gone. Builds no document.
std::optional<std::vector<ShelfItem>> decode(std::string_view bytes);

// Whether `url` is an absolute URL: a scheme (a letter, then letters, digits, "+", "-" or ".") and a colon,
// and every "%" the start of a percent-escape of two hexadecimal digits. Other characters are taken as they
// stand, as a drop delivers them.
bool isURL(std::string_view url);

// The file-system path of a local file URL ("file:///…", "file:/…" or "file://localhost/…", the scheme in
// any case), percent-escapes decoded, query and fragment left out; none for anything else, a malformed
// percent-escape included. Other characters are taken as they stand, so any string a drop delivers reads.
std::optional<std::string> localPath(std::string_view url);

// Whether a file or folder exists at the URL's path.
bool targetExists(std::string_view url);

// Replaces `file` by `bytes` so that a reader and a crash see the old or the new content, never a mix:
// a temporary file in the same folder, written and synced, renamed over `file`, then the folder synced.
// The folder is created if missing. The new file keeps the permission bits of the one it replaces; in place
// of none it is made as other programs make theirs, 0666 less the umask (0644 under the usual 022). The
// reason of a failure, with `file` untouched; none on success.
std::error_code writeAtomically(const std::filesystem::path& file, std::string_view bytes);

// Keeps an unreadable shelf file beside it as "<name>.unreadable" ("…unreadable.2" and on when that name is
// taken), unless a copy of it is already kept. The file itself stays.
void keepUnreadable(const std::filesystem::path& file);

// Moves a shelf file too large to read to the first free name of the same row, without copying it; the
// name it now has, or none when it could not be moved.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file);

// Removes temporary files that a killed save left in `file`'s folder.
void removeStaleTemporaries(const std::filesystem::path& file);

}  // namespace nolta::ShelfFile
