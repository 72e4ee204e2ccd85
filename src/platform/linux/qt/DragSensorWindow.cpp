/*
 * Answers the drag events of a transparent window and calls `onEnter_` when files arrive.
 * `enteredWithFiles_` carries the state from one event to the next: an enter or the first move
 * with files sets it, while a leave, a drop or a drag without files clears it, so further moves do
 * not report again.
 */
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
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData() || !drag->mimeData()->hasFormat(QLatin1String(fileURLType))) {
            enteredWithFiles_ = false;
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        // After a refused drag Qt may miss its leave and go on with moves only: the first move that
        // brings files counts as their arrival.
        if (!enteredWithFiles_ || event->type() == QEvent::DragEnter) {
            enteredWithFiles_ = true;
            if (onEnter_) {
                onEnter_();
            }
        }
        return true;
    }
    case QEvent::DragLeave:
        enteredWithFiles_ = false;
        return true;
    case QEvent::Drop:
        enteredWithFiles_ = false;
        event->ignore();
        return true;
    default:
        return QRasterWindow::event(event);
    }
}

void DragSensorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source replaces the pixels; blending a transparent colour over them would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
}

}  // namespace nolta
