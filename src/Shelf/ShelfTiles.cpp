/*
 * Keeps a list model of shelf tiles in step with the store's entries, making rows only for the
 * range of positions asked for. A change of the entries goes through update, which re-indexes the
 * ids, renumbers or marks the rows there are and hands the old index to layOut; a scroll goes
 * through showSlots straight to layOut. Only layOut inserts rows; it and forget remove them.
 * update must run after each change of the entries, since layOut and entry match the positions it
 * stored against the store's current list. Pictures take their own path through updatePictures,
 * which adds and removes no row.
 */
#include "Shelf/ShelfTiles.h"

#include "Shelf/MiddleTruncation.h"
#include "Shelf/ShelfMetrics.h"
#include "Shelf/ShelfNames.h"
#include "Shelf/ShelfPictures.h"

#include <QFont>
#include <QGuiApplication>

#include <algorithm>

namespace nolta {

namespace {

// The font of a tile's name, as the view sets it.
QFont nameFont()
{
    QFont font = QGuiApplication::font();
    // Whole pixels only, so a fraction in nameSize is dropped. makeTile measures the truncation
    // with this font; with another one in the view the shortened names would no longer fit.
    font.setPixelSize(static_cast<int>(ShelfMetrics::nameSize));
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

ShelfTiles::ShelfTiles(std::shared_ptr<const ShelfStore> store, std::shared_ptr<ShelfPictures> pictures,
                       QObject* parent)
    : QAbstractListModel(parent), store_(std::move(store)), pictures_(std::move(pictures))
{
}

const std::vector<ShelfItem>& ShelfTiles::entries() const
{
    // Handed out by reference, so the empty list has to outlive the call.
    static const std::vector<ShelfItem> none;
    return store_ ? store_->items() : none;
}

const int* ShelfTiles::slotOf(const Slots& positions, const Uuid& id)
{
    // Binary search, which needs the order by id that update sorts into. The pointer leads into
    // `positions` and ends with it.
    auto it = std::lower_bound(positions.begin(), positions.end(), id,
                               [](const std::pair<Uuid, int>& entry, const Uuid& wanted) { return entry.first < wanted; });
    return it != positions.end() && it->first == id ? &it->second : nullptr;
}

void ShelfTiles::changed(int row, int role)
{
    emit dataChanged(index(row), index(row), {role});
}

void ShelfTiles::update()
{
    const auto& items = entries();
    Slots positions;
    positions.reserve(items.size());
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        positions.emplace_back(items[static_cast<std::size_t>(i)].id, i);
    }
    std::sort(positions.begin(), positions.end());
    // slots_ has to be the new index before the loop below looks ids up in it; the old one is kept
    // so that layOut can tell new entries from those merely moved into reach.
    const Slots before = std::exchange(slots_, std::move(positions));

    // Tiles whose entries went start leaving where they are; the others take their new positions.
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        Tile& tile = tiles_[static_cast<std::size_t>(row)];
        if (tile.leaving) {
            continue;
        }
        if (const int* slot = slotOf(slots_, tile.item.id)) {
            if (tile.slot != *slot) {
                tile.slot = *slot;
                changed(row, SlotRole);
            }
        } else {
            // The slot stays as it was, so layOut can still drop the row once that position is out
            // of reach.
            tile.leaving = true;
            changed(row, LeavingRole);
        }
    }
    layOut(&before);
}

void ShelfTiles::showSlots(int first, int last)
{
    if (first == first_ && last == last_) {
        return;
    }
    first_ = first;
    last_ = last;
    // No old index: tiles that scroll into reach are never marked as arriving.
    layOut(nullptr);
}

void ShelfTiles::layOut(const Slots* before)
{
    // Rows out of the view's reach go: entries scrolled or moved away, leaving tiles no longer seen.
    for (int row = static_cast<int>(tiles_.size()) - 1; row >= 0; --row) {
        // Runs from the last row to the first, so an erase does not shift rows still to be
        // checked. With the initial range 0 to -1 no slot passes, and every row goes.
        const int slot = tiles_[static_cast<std::size_t>(row)].slot;
        if (slot < first_ || slot > last_) {
            beginRemoveRows({}, row, row);
            tiles_.erase(tiles_.begin() + row);
            endRemoveRows();
        }
    }

    // Entries in reach without a row get one after the row of the entry before them. Remaining rows are in
    // the entries' order, leaving ones where they were among them.
    const auto& items = entries();
    // The range asked for may reach past either end: -2 to 8 with five entries becomes 0 to 4.
    const int first = std::max(first_, 0);
    const int last = std::min(last_, static_cast<int>(items.size()) - 1);
    std::size_t row = 0;
    for (int slot = first; slot <= last; ++slot) {
        std::size_t next = row;
        // Leaving rows are skipped only to look for the slot's tile. With A (slot 0), B leaving
        // and C (slot 1), slot 1 steps over B and finds C in row 2. Had C no row yet, it would go
        // into row 1, before B, because `row` itself has not moved.
        while (next < tiles_.size() && tiles_[next].leaving) {
            ++next;
        }
        if (next < tiles_.size() && tiles_[next].slot == slot) {
            row = next + 1;
            continue;
        }
        const ShelfItem& item = items[static_cast<std::size_t>(slot)];
        const bool arriving = before && !slotOf(*before, item.id);
        const int at = static_cast<int>(row);
        beginInsertRows({}, at, at);
        tiles_.insert(tiles_.begin() + at, makeTile(item, slot, arriving));
        endInsertRows();
        ++row;
    }
}

ShelfTiles::Tile ShelfTiles::makeTile(const ShelfItem& item, int slot, bool arriving) const
{
    static const QFont font = nameFont();
    Tile tile;
    tile.item = item;
    tile.id = QString::fromStdString(item.id.string());
    tile.url = QString::fromStdString(item.url);
    tile.name = QString::fromStdString(ShelfNames::fileName(item.url));
    tile.shownName = middleTruncated(tile.name, font, ShelfMetrics::nameWidth, ShelfMetrics::nameLines);
    tile.arriving = arriving;
    tile.slot = slot;
    // store_ is not null here: without a store entries() is empty and layOut makes no tile.
    const auto& thumbnails = store_->thumbnails();
    if (auto cached = thumbnails.find(item.url); cached != thumbnails.end()) {
        setPicture(tile, cached->second);
    }
    return tile;
}

void ShelfTiles::setPicture(Tile& tile, ImagePtr picture) const
{
    // The source is asked for first, as the next line moves the picture away.
    tile.pictureSource = pictures_ ? pictures_->source(picture) : QString();
    tile.picture = std::move(picture);
}

void ShelfTiles::updatePictures()
{
    if (!store_) {
        return;
    }
    const auto& thumbnails = store_->thumbnails();
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        Tile& tile = tiles_[static_cast<std::size_t>(row)];
        if (tile.leaving) {
            continue;  // it fades out as it was
        }
        auto cached = thumbnails.find(tile.item.url);
        ImagePtr picture = cached != thumbnails.end() ? cached->second : nullptr;
        // Compares pointers, not pixels. A picture the store no longer holds gives null here and
        // so clears the tile's.
        if (picture != tile.picture) {
            setPicture(tile, std::move(picture));
            changed(row, PictureRole);
        }
    }
}

void ShelfTiles::forget(const QString& id)
{
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        // The id alone is not enough: a tile that is not leaving keeps its row whatever the view
        // calls.
        if (tiles_[static_cast<std::size_t>(row)].leaving && tiles_[static_cast<std::size_t>(row)].id == id) {
            beginRemoveRows({}, row, row);
            tiles_.erase(tiles_.begin() + row);
            endRemoveRows();
            return;
        }
    }
}

const ShelfItem* ShelfTiles::entry(const QString& id) const
{
    // Finds entries without a row too, since slots_ covers the whole shelf; text that is no id
    // gives null. The pointer leads into the store's own list, so it must not be kept across a
    // change of it.
    const auto parsed = Uuid::parse(id.toStdString());
    const int* slot = parsed ? slotOf(slots_, *parsed) : nullptr;
    return slot ? &entries()[static_cast<std::size_t>(*slot)] : nullptr;
}

int ShelfTiles::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(tiles_.size());
}

QVariant ShelfTiles::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Tile& tile = tiles_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case ItemIdRole:
        return tile.id;
    case UrlRole:
        return tile.url;
    case NameRole:
        return tile.name;
    case ShownNameRole:
        return tile.shownName;
    case LeavingRole:
        return tile.leaving;
    case SlotRole:
        return tile.slot;
    case PictureRole:
        return tile.pictureSource;
    case ArrivingRole:
        return tile.arriving;
    default:
        return {};
    }
}

QHash<int, QByteArray> ShelfTiles::roleNames() const
{
    return {{ItemIdRole, "itemId"},   {UrlRole, "url"},         {NameRole, "name"},
            {ShownNameRole, "shownName"}, {LeavingRole, "leaving"}, {SlotRole, "slot"},
            {PictureRole, "picture"}, {ArrivingRole, "arriving"}};
}

}  // namespace nolta
