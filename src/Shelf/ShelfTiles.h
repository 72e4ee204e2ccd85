#pragma once

// moc cannot parse the standard library's concepts, which the identifiers' header brings in.
#ifndef Q_MOC_RUN
#include "Shelf/ShelfStore.h"
#endif

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <utility>
#include <vector>

namespace nolta {

class ShelfPictures;

// The shelf's tiles as the row shows them: a row for each entry near the view (the row positions the view
// asks for with `showSlots`), so a shelf of any length makes only the tiles one can see or scroll to next,
// each with its own picture. Keyed by entry id: a remaining tile keeps its row (and so its view and hover
// state) when others come and go. A removed entry's row stays, marked as leaving and with the picture it
// showed, until its view has faded it out and calls `forget`, or until it is out of the view's reach.
class ShelfTiles : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        UrlRole,
        NameRole,
        ShownNameRole,
        LeavingRole,
        SlotRole,
        PictureRole,
        ArrivingRole,
    };

    struct Tile {
        ShelfItem item;
        QString id;
        QString url;
        QString name;       // the whole file name: tooltip and accessibility
        QString shownName;  // truncated in the middle to fit the tile's two lines
        ImagePtr picture;   // the store's, or none yet; a leaving tile keeps its own
        QString pictureSource;
        bool leaving = false;
        bool arriving = false;  // its entry came onto the shelf while its row position was near the view
        int slot = 0;           // position among the remaining tiles (the last one it had, while leaving)
    };

    // Without a store there are no tiles.
    ShelfTiles(std::shared_ptr<const ShelfStore> store, std::shared_ptr<ShelfPictures> pictures,
               QObject* parent = nullptr);

    // Brings the rows in line with the shelf's entries; called at every change of them.
    void update();
    // Gives each tile the picture the store now holds for its URL; a leaving tile keeps the one it had.
    void updatePictures();
    // The rows to have: the entries in row positions `first` to `last` (none when `last` < `first`).
    Q_INVOKABLE void showSlots(int first, int last);
    // Drops a leaving tile's row once its view is gone.
    Q_INVOKABLE void forget(const QString& id);

    // The entry on the shelf with the id, or none.
    const ShelfItem* entry(const QString& id) const;
    const std::vector<Tile>& tiles() const { return tiles_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    using Slots = std::vector<std::pair<Uuid, int>>;  // each entry's id and position, sorted by id

    const std::vector<ShelfItem>& entries() const;
    static const int* slotOf(const Slots& positions, const Uuid& id);
    void layOut(const Slots* before);
    Tile makeTile(const ShelfItem& item, int slot, bool arriving) const;
    void setPicture(Tile& tile, ImagePtr picture) const;
    void changed(int row, int role);

    std::shared_ptr<const ShelfStore> store_;
    std::shared_ptr<ShelfPictures> pictures_;
    Slots slots_;
    int first_ = 0;
    int last_ = -1;
    std::vector<Tile> tiles_;
};

}  // namespace nolta
