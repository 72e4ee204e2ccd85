#include "platform/linux/qt/DragSensorWindow.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace nolta {

namespace {
constexpr const char* fileURLType = "text/uri-list";
}

DragSensorWindow::DragSensorWindow(std::function<void()> onEnter) : onEnter_(std::move(onEnter)) {}

bool DragSensorWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData() || !drag->mimeData()->hasFormat(QLatin1String(fileURLType))) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        if (event->type() == QEvent::DragEnter && onEnter_) {
            onEnter_();
        }
        return true;
    }
    case QEvent::Drop:
        event->ignore();
        return true;
    default:
        return QRasterWindow::event(event);
    }
}

void DragSensorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
}

}  // namespace nolta
