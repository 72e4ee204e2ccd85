#pragma once

// moc cannot parse the standard library's concepts, which the identifiers' header brings in.
#ifndef Q_MOC_RUN
#include "Shelf/ShelfStore.h"
#endif
#include "Shelf/NativeShelfMenu.h"
#include "Shelf/ShelfTiles.h"
#include "ui/ModelObservation.h"

#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

class ShelfPictures;
class Workspace;

// ShelfStore as QML sees it: the tiles near the view with their pictures, and how many entries there are;
// the actions of the tiles and of the header. Getters return the mirrored values.
class ShelfFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(ShelfTiles* tiles READ tiles CONSTANT)
    std::shared_ptr<ShelfStore> shelf_;
    Workspace* workspace_;
    ShelfTiles tiles_;
    NativeShelfMenu menu_;
    ModelMirror mirror_{this};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    NOLTA_MIRRORED(int, count, shelf_ ? static_cast<int>(shelf_->items().size()) : 0)

public:
    // Without a store the shelf shows empty and its actions do nothing. `presentMenu` shows the tiles' menu
    // where Qt's popups cannot.
    ShelfFacade(std::shared_ptr<ShelfStore> shelf, Workspace* workspace, std::shared_ptr<ShelfPictures> pictures,
                MenuPresenter presentMenu = nullptr, QObject* parent = nullptr);
    ~ShelfFacade() override;

    ShelfTiles* tiles() { return &tiles_; }

    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void loadThumbnail(const QString& id, qreal scale);
    Q_INVOKABLE void open(const QString& url);
    Q_INVOKABLE void reveal(const QString& url);
    // The tile's context menu, its top-left corner at `globalPosition`.
    Q_INVOKABLE void showMenu(const QString& id, QPointF globalPosition);
    // Drags the entry's file out of `source`, offered to copy or link, never to move; returns once it is
    // dropped or cancelled. The entry stays on the shelf.
    Q_INVOKABLE void drag(const QString& id, QQuickItem* source);
    // The file's name as a tooltip by the pointer; none hides it.
    Q_INVOKABLE void showToolTip(const QString& text, QPointF globalPosition);

    NativeShelfMenu& menu() { return menu_; }

private:
    const ShelfItem* find(const QString& id) const;
};

}  // namespace nolta
