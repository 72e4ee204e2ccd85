#pragma once

#include "Shelf/ShelfItem.h"
#include "base/Image.h"
#include "base/Observation.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nolta {

class MainQueue;
class SerialQueue;
class Thumbnailer;

// The services the shelf reaches, and where its file lives.
struct ShelfPlatform {
    MainQueue& mainQueue;
    Thumbnailer& thumbnailer;
    std::filesystem::path fileURL;
};

// The shelf: an ordered list of links to files, persisted in one small JSON file, and the cache of their
// pictures. It never copies, moves or deletes the files themselves. Main thread only; lives in a
// shared_ptr (thumbnail callbacks hold it weakly).
//
// The list is serialised on the main thread with every change and written by a worker, in order, the
// latest list replacing one still waiting. A write that fails leaves the old file and changes nothing here;
// it is logged with its reason (again only once a later save fails for another reason), and the list is
// written again by the next change or at quit.
class ShelfStore : public std::enable_shared_from_this<ShelfStore> {
public:
    using Thumbnails = std::map<std::string, ImagePtr>;

    static constexpr double thumbnailPointSize = 112;  // points; tiles draw 44, the rest is headroom
    static constexpr const char* saveQueueLabel = "de.vexa.nolta.shelf";
    // The longest quitting waits for the file.
    static constexpr std::chrono::seconds saveWait{5};

    // Loads the file: an entry whose target is gone or whose URL is not a local file's is left out, alone; a
    // file that is not a whole shelf gives an empty one (kept beside it as "….unreadable"; one larger than
    // ShelfFile::maximumSize is moved there unread); the file is not rewritten here.
    explicit ShelfStore(ShelfPlatform platform);
    // Writes what is still waiting, for `saveWait` at most: a write stuck on a disk that does not answer is
    // left to end with the process.
    ~ShelfStore();

    ShelfStore(const ShelfStore&) = delete;
    ShelfStore& operator=(const ShelfStore&) = delete;

    const std::vector<ShelfItem>& items() const;
    // Observable: a change of any picture notifies (a new one, one taken away), as the items do.
    const Thumbnails& thumbnails() const;
    const std::filesystem::path& fileURL() const { return platform_.fileURL; }

    // Appends, as one change, every URL not on the shelf when the call starts, each with a fresh id; a URL
    // that is not a local file URL is passed over. Nothing changes and nothing is written when none is new.
    void add(const std::vector<std::string>& urls);
    // Removes the entries with `item`'s id and its picture; notifies and saves even when none matched.
    void remove(const ShelfItem& item);
    void clear();

    // Asks for the entry's picture unless one is cached; it lands in `thumbnails` on the main thread,
    // also when the entry was removed in the meantime.
    void loadThumbnail(const ShelfItem& item, double scale);

    // At quit: writes once more a list whose save failed, then blocks until every save asked for so far
    // has been written or has failed, for `saveWait` at most; false when the writer was still busy then.
    bool waitUntilSaved();

private:
    struct PendingSave;

    void save();
    void scheduleWriter();
    static void writePending(PendingSave& pending, const std::filesystem::path& file);
    void storeThumbnail(const std::string& url, ImagePtr image);

    ShelfPlatform platform_;
    std::vector<ShelfItem> items_;
    ObservationRegistrar itemsRegistrar_;
    Thumbnails thumbnails_;  // changed in place: a shelf's worth of pictures is not copied for one more
    ObservationRegistrar thumbnailsRegistrar_;
    std::shared_ptr<PendingSave> pendingSave_;
    std::unique_ptr<SerialQueue> saveQueue_;  // last: joined before the rest goes
};

}  // namespace nolta
