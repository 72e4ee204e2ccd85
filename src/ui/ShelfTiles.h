#pragma once

// moc cannot parse the standard library's concepts, which the identifiers' header brings in.
#ifndef Q_MOC_RUN
#include "Shelf/ShelfItem.h"
#endif

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace nolta {

// The shelf's tiles as the row shows them, keyed by entry id: a remaining tile keeps its row (and so its
// view and hover state) when others come and go. A removed entry's row stays, marked as leaving, until
// its view has faded it out and calls `forget`.
class ShelfTiles : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, UrlRole, NameRole, ShownNameRole, LeavingRole, SlotRole };

    struct Tile {
        QString id;
        QString url;
        QString name;       // the whole file name: tooltip and accessibility
        QString shownName;  // truncated in the middle to fit the tile's two lines
        bool leaving = false;
        int slot = 0;       // position among the remaining tiles (the last one it had, while leaving)
    };

    explicit ShelfTiles(QObject* parent = nullptr);

    // Brings the rows in line with the shelf's entries.
    void update(const std::vector<ShelfItem>& items);
    // Drops a leaving tile's row once its view is gone.
    Q_INVOKABLE void forget(const QString& id);

    const std::vector<Tile>& tiles() const { return tiles_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Tile> tiles_;
};

}  // namespace nolta
