#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace nolta {

// The desktop portal's camera interface (org.freedesktop.portal.Camera), the permission question of a
// sandboxed Nolta. The portal remembers the user's answer and gives it again without asking.
namespace portalCamera {

// Main thread; asynchronous. `answer` runs once on the main thread: true when the user grants access; a
// refusal, a cancelled dialog or a missing portal is false.
void requestAccess(std::function<void(bool granted)> answer);

// Whether the portal knows of a camera; none when it cannot tell. Blocks: not on the main thread.
std::optional<bool> isCameraPresent();

}  // namespace portalCamera

// One open access question, waiting for its Response signal.
class PortalCameraRequest final : public QObject {
    Q_OBJECT
public:
    explicit PortalCameraRequest(std::function<void(bool)> answer) : answer_(std::move(answer)) {}

    // Delivers the answer once and goes.
    void finish(bool granted);

public Q_SLOTS:
    void response(uint code, const QVariantMap& results);

private:
    std::function<void(bool)> answer_;
};

}  // namespace nolta
