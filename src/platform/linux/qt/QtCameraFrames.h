#pragma once

#include <QObject>
#include <QVideoFrame>

namespace nolta {

// Carries the camera's pictures to the main thread, where it lives. Frames are shared buffers: passing
// one on copies no pixels. The mirror's view connects `frameArrived` to its VideoOutput's video sink.
class QtCameraFrames final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void frameArrived(const QVideoFrame& frame);
};

}  // namespace nolta
