#include "Shelf/ShelfFacade.h"

#include "Shelf/ShelfFile.h"
#include "Shelf/ShelfPictures.h"
#include "platform/Workspace.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QToolTip>

namespace nolta {

ShelfFacade::ShelfFacade(std::shared_ptr<ShelfStore> shelf, Workspace* workspace,
                         std::shared_ptr<ShelfPictures> pictures, MenuPresenter presentMenu, QObject* parent)
    : QObject(parent), shelf_(std::move(shelf)), workspace_(workspace), tiles_(shelf_, std::move(pictures), this),
      menu_(std::move(presentMenu), this)
{
    // The mirror reads the entries alone: the tiles follow each change of them before `count` announces it,
    // so the row's width and the tiles in it change together.
    mirror_.start([this](const std::function<void()>& emitSignals) {
        tiles_.update();
        emitSignals();
    });
    tiles_.update();
    if (shelf_) {
        observeContinuously(
            alive_, [this] { (void)shelf_->thumbnails(); }, [this] { tiles_.updatePictures(); });
    }
}

ShelfFacade::~ShelfFacade()
{
    QToolTip::hideText();
}

const ShelfItem* ShelfFacade::find(const QString& id) const
{
    return tiles_.entry(id);
}

void ShelfFacade::remove(const QString& id)
{
    if (const ShelfItem* item = find(id)) {
        shelf_->remove(*item);
    }
}

void ShelfFacade::clear()
{
    if (shelf_) {
        shelf_->clear();
    }
}

void ShelfFacade::loadThumbnail(const QString& id, qreal scale)
{
    if (const ShelfItem* item = find(id)) {
        shelf_->loadThumbnail(*item, scale > 0 ? scale : 1.0);
    }
}

void ShelfFacade::open(const QString& url)
{
    if (workspace_) {
        workspace_->open(url.toStdString());
    }
}

void ShelfFacade::reveal(const QString& url)
{
    if (workspace_) {
        workspace_->revealInFileViewer(url.toStdString());
    }
}

void ShelfFacade::showMenu(const QString& id, QPointF globalPosition)
{
    const ShelfItem* item = find(id);
    if (!item) {
        return;
    }
    QToolTip::hideText();
    const QString url = QString::fromStdString(item->url);
    menu_.popup(globalPosition, {
                                    [this, url] { open(url); },
                                    [this, url] { reveal(url); },
                                    [this, id] { remove(id); },
                                });
}

void ShelfFacade::drag(const QString& id, QQuickItem* source)
{
    const ShelfItem* item = find(id);
    if (!item || !source) {
        return;
    }
    QToolTip::hideText();
    auto* mime = new QMimeData;
    // The URL exactly as it was dropped, so the receiver gets the very string the shelf holds.
    mime->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(item->url + "\r\n"));
    if (const auto path = ShelfFile::localPath(item->url)) {
        mime->setText(QString::fromStdString(*path));
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    if (shelf_) {
        const auto& thumbnails = shelf_->thumbnails();
        if (auto it = thumbnails.find(item->url); it != thumbnails.end() && it->second) {
            const qreal dpr = source->window() ? source->window()->devicePixelRatio() : 1.0;
            QPixmap picture = QPixmap::fromImage(ShelfPictures::render(*it->second, dpr));
            picture.setDevicePixelRatio(dpr);
            drag->setPixmap(picture);
            drag->setHotSpot(QPoint(picture.width(), picture.height()) / (2 * dpr));
        }
    }
    // Copy or link only: no drop target may take the file from its place.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    // Not deleted here: the target may ask for the data after `exec` returns, and the drag manager lets
    // the object go when it is done with it.
    // The drag took the button's release; the tile must not stay pressed.
    if (QQuickWindow* window = source->window()) {
        if (QQuickItem* grabber = window->mouseGrabberItem()) {
            grabber->ungrabMouse();
        }
    }
}

void ShelfFacade::showToolTip(const QString& text, QPointF globalPosition)
{
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(globalPosition.toPoint(), text);
    }
}

}  // namespace nolta
