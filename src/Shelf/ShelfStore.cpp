#include "Shelf/ShelfStore.h"

#include "NoltaLog.h"
#include "Shelf/ShelfFile.h"
#include "base/MainQueue.h"
#include "base/SerialQueue.h"
#include "platform/Thumbnailer.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace nolta {

// The bytes of the latest save not yet taken by the writer, and of the latest one it could not write.
struct ShelfStore::PendingSave {
    std::mutex mutex;
    std::optional<std::string> bytes;
    std::optional<std::string> unwritten;
    std::error_code failure;  // of the last write, as logged
};

ShelfStore::ShelfStore(ShelfPlatform platform)
    : platform_(std::move(platform)),
      pendingSave_(std::make_shared<PendingSave>()),
      saveQueue_(std::make_unique<SerialQueue>(saveQueueLabel))
{
    const auto& file = platform_.fileURL;
    if (file.empty()) {
        return;  // no place for the file (no home): the shelf lives in memory only
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    ShelfFile::removeStaleTemporaries(file);

    const auto contents = ShelfFile::read(file);
    auto decoded = contents.bytes ? ShelfFile::decode(*contents.bytes) : std::nullopt;
    if (!decoded) {
        // A file that is there but holds no shelf would be overwritten by the next change.
        if (contents.tooLarge) {
            // Moved, not copied: a copy would cost its size in time and disk at this start and be
            // compared again at every later one.
            if (const auto kept = ShelfFile::setAside(file)) {
                NoltaLog::write("Ablage: Datei zu groß, beiseitegelegt als " + kept->filename().string());
            }
        } else if (std::filesystem::exists(std::filesystem::symlink_status(file, ignored))) {
            ShelfFile::keepUnreadable(file);
        }
        return;
    }
    std::erase_if(*decoded, [](const ShelfItem& item) { return !ShelfFile::targetExists(item.url); });
    items_ = std::move(*decoded);
}

ShelfStore::~ShelfStore()
{
    if (!saveQueue_->waitUntilIdle(saveWait)) {
        // Its worker holds only the pending save and the path, both its own; joining it could hang for ever.
        (void)saveQueue_.release();
    }
}

const std::vector<ShelfItem>& ShelfStore::items() const
{
    itemsRegistrar_.access();
    return items_;
}

const ShelfStore::Thumbnails& ShelfStore::thumbnails() const
{
    thumbnailsRegistrar_.access();
    return thumbnails_;
}

void ShelfStore::add(const std::vector<std::string>& urls)
{
    // The views point into the URLs of items_, so items_ must not change while this set is in use.
    std::unordered_set<std::string_view> onShelf;
    onShelf.reserve(items_.size());
    for (const auto& item : items_) {
        onShelf.insert(item.url);
    }
    std::vector<ShelfItem> added;
    for (const auto& url : urls) {
        // What the file could not hold as an entry is refused here, so a save never makes it unreadable.
        if (!onShelf.contains(url) && ShelfFile::localPath(url)) {
            added.push_back({Uuid::random(), url});
        }
    }
    if (added.empty()) {
        return;
    }
    items_.insert(items_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    itemsRegistrar_.notifyChange();
    save();
}

void ShelfStore::remove(const ShelfItem& entry)
{
    const ShelfItem item = entry;  // `entry` may be one of the items about to move
    std::erase_if(items_, [&](const ShelfItem& e) { return e.id == item.id; });
    itemsRegistrar_.notifyChange();
    if (thumbnails_.erase(item.url) > 0) {
        thumbnailsRegistrar_.notifyChange();
    }
    save();
}

void ShelfStore::clear()
{
    if (!items_.empty()) {
        items_.clear();
        itemsRegistrar_.notifyChange();
    }
    if (!thumbnails_.empty()) {
        thumbnails_.clear();
        thumbnailsRegistrar_.notifyChange();
    }
    save();
}

void ShelfStore::loadThumbnail(const ShelfItem& item, double scale)
{
    if (thumbnails_.contains(item.url)) {
        return;
    }
    platform_.thumbnailer.load(
        item.url, thumbnailPointSize, scale,
        [weak = weak_from_this(), &queue = platform_.mainQueue, url = item.url](ImagePtr image) {
            queue.post([weak, url, image = std::move(image)]() mutable {
                if (auto store = weak.lock()) {
                    store->storeThumbnail(url, std::move(image));
                }
            });
        });
}

void ShelfStore::storeThumbnail(const std::string& url, ImagePtr image)
{
    if (!image) {
        return;
    }
    ImagePtr& stored = thumbnails_[url];
    if (stored != image) {
        stored = std::move(image);
        thumbnailsRegistrar_.notifyChange();
    }
}

void ShelfStore::save()
{
    if (platform_.fileURL.empty()) {
        return;
    }
    auto bytes = ShelfFile::encode(items_);
    if (!bytes) {
        return;
    }
    bool writerScheduled;
    {
        std::lock_guard lock(pendingSave_->mutex);
        writerScheduled = pendingSave_->bytes.has_value();
        pendingSave_->bytes = std::move(*bytes);
    }
    if (writerScheduled) {
        return;  // the waiting writer takes the newer list
    }
    scheduleWriter();
}

void ShelfStore::scheduleWriter()
{
    saveQueue_->async([pending = pendingSave_, file = platform_.fileURL] { writePending(*pending, file); });
}

void ShelfStore::writePending(PendingSave& pending, const std::filesystem::path& file)
{
    std::string latest;
    {
        std::lock_guard lock(pending.mutex);
        latest = std::move(*pending.bytes);
        pending.bytes.reset();
        pending.unwritten.reset();  // older than `latest`
    }
    const auto error = ShelfFile::writeAtomically(file, latest);
    bool newFailure = false;
    {
        std::lock_guard lock(pending.mutex);
        if (error && !pending.bytes) {
            pending.unwritten = std::move(latest);  // else a newer list is on its way
        }
        newFailure = error && error != pending.failure;
        pending.failure = error;
    }
    if (newFailure) {
        NoltaLog::write("Ablage: Speichern fehlgeschlagen: " + error.message());
    }
}

bool ShelfStore::waitUntilSaved()
{
    bool retry = false;
    {
        std::lock_guard lock(pendingSave_->mutex);
        if (pendingSave_->unwritten && !pendingSave_->bytes) {
            pendingSave_->bytes = std::move(pendingSave_->unwritten);
            pendingSave_->unwritten.reset();
            retry = true;
        }
    }
    if (retry) {
        scheduleWriter();
    }
    return saveQueue_->waitUntilIdle(saveWait);
}

}  // namespace nolta
