/*
 * Keeps the list of tiles in step with the shelf's entries while letting removed ones fade out. An
 * update first marks the tiles whose entries have gone, then walks the entries in order,
 * renumbering tiles that stay and inserting new ones. A marked tile keeps its row until its view
 * calls `forget`, so a row number and a slot can differ.
 */
#include "ui/ShelfTiles.h"

#include "Shelf/ShelfMetrics.h"
#include "Shelf/ShelfNames.h"
#include "ui/MiddleTruncation.h"

#include <QFont>
#include <QGuiApplication>

#include <unordered_map>
#include <unordered_set>

namespace nolta {

namespace {

// The font of a tile's name, as the view sets it.
QFont nameFont()
{
    QFont font = QGuiApplication::font();
    // Whole pixels only: a size of 11.5 becomes 11.
    font.setPixelSize(static_cast<int>(ShelfMetrics::nameSize));
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

ShelfTiles::ShelfTiles(QObject* parent) : QAbstractListModel(parent) {}

void ShelfTiles::update(const std::vector<ShelfItem>& items)
{
    std::unordered_map<std::string, int> slotOf;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        slotOf.emplace(items[static_cast<std::size_t>(i)].id.string(), i);
    }

    // Tiles whose entries went start leaving where they are.
    std::unordered_set<std::string> shown;
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        Tile& tile = tiles_[static_cast<std::size_t>(row)];
        const std::string id = tile.id.toStdString();
        // A tile already leaving is not put in `shown`, so an entry that comes back under the same
        // id gets a new row beside the old one.
        if (!tile.leaving && !slotOf.contains(id)) {
            tile.leaving = true;
            emit dataChanged(index(row), index(row), {LeavingRole});
        } else if (!tile.leaving) {
            shown.insert(id);
        }
    }

    // New entries go in after the row of the entry before them; the others take their new slotOf.
    static const QFont font = nameFont();
    int row = 0;
    for (int slot = 0; slot < static_cast<int>(items.size()); ++slot) {
        const ShelfItem& item = items[static_cast<std::size_t>(slot)];
        const std::string id = item.id.string();
        if (shown.contains(id)) {
            // Skips leaving tiles and stops at this entry's row. The search only moves forward, so
            // it relies on the entries that stay keeping their order between updates. From rows A,
            // B, C and entries A, D, C, B starts leaving, D goes in at row 1 and C is found at row
            // 3, still with slot 2.
            while (tiles_[static_cast<std::size_t>(row)].leaving || tiles_[static_cast<std::size_t>(row)].id.toStdString() != id) {
                ++row;
            }
            Tile& tile = tiles_[static_cast<std::size_t>(row)];
            if (tile.slot != slot) {
                tile.slot = slot;
                emit dataChanged(index(row), index(row), {SlotRole});
            }
            ++row;
            continue;
        }
        Tile tile;
        tile.id = QString::fromStdString(id);
        tile.url = QString::fromStdString(item.url);
        tile.name = QString::fromStdString(ShelfNames::fileName(item.url));
        // Worked out once, when the tile is made; later updates change only its slot and leaving
        // mark.
        tile.shownName = middleTruncated(tile.name, font, ShelfMetrics::nameWidth, ShelfMetrics::nameLines);
        tile.slot = slot;
        // The begin and end calls must enclose the change to the vector, or the views lose track
        // of their rows.
        beginInsertRows({}, row, row);
        tiles_.insert(tiles_.begin() + row, std::move(tile));
        endInsertRows();
        ++row;
    }
}

void ShelfTiles::forget(const QString& id)
{
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        // Checks the leaving mark as well as the id, so that a live tile with the same id stays.
        if (tiles_[static_cast<std::size_t>(row)].leaving && tiles_[static_cast<std::size_t>(row)].id == id) {
            beginRemoveRows({}, row, row);
            tiles_.erase(tiles_.begin() + row);
            endRemoveRows();
            return;
        }
    }
}

int ShelfTiles::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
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
    default:
        return {};
    }
}

QHash<int, QByteArray> ShelfTiles::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {UrlRole, "url"},         {NameRole, "name"},
            {ShownNameRole, "shownName"}, {LeavingRole, "leaving"}, {SlotRole, "slot"}};
}

}  // namespace nolta
