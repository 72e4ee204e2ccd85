/*
 * Asks the desktop portal for the camera over the session bus. An access question has two stages:
 * the method call returns the path of a request object, and the user's decision comes later as a
 * Response signal on that path. requestAccess therefore subscribes to the path it predicts before
 * it calls, and a PortalCameraRequest carries the callback until an error reply or the signal
 * finishes it. isCameraPresent stands apart: it reads one property and blocks for the reply.
 */
#include "platform/linux/dbus/PortalCamera.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace nolta {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString cameraInterface = QStringLiteral("org.freedesktop.portal.Camera");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Bounds the wait for a method's reply only; the user may take any time over the dialog.
constexpr int callTimeoutMs = 5000;

// The path the portal gives the request for `token`, known before the call so that no answer is missed.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    // The unique bus name loses its colon and its dots become underscores: :1.42 with the token
    // nolta_camera_1 gives /org/freedesktop/portal/desktop/request/1_42/nolta_camera_1.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return objectPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

bool listen(QDBusConnection& bus, const QString& path, PortalCameraRequest* request)
{
    return bus.connect(service, path, requestInterface, QStringLiteral("Response"), request,
                       SLOT(response(uint, QVariantMap)));
}

}  // namespace

void PortalCameraRequest::finish(bool granted)
{
    // Emptied before it is called, so a second finish(), say for an error reply after a Response,
    // does not run the answer again.
    if (auto answer = std::exchange(answer_, nullptr)) {
        answer(granted);
    }
    // Deferred, because finish() runs inside a signal delivered to this object or sent by its
    // child watcher.
    deleteLater();
}

void PortalCameraRequest::response(uint code, const QVariantMap&)
{
    finish(code == 0);  // 1: the user cancelled, 2: refused otherwise
}

namespace portalCamera {

void requestAccess(std::function<void(bool)> answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        answer(false);
        return;
    }
    static unsigned counter = 0;
    // A new number for each question, so that two open at once listen on different paths.
    const QString token = QStringLiteral("nolta_camera_%1").arg(++counter);
    const QString expected = requestPath(bus, token);
    auto* request = new PortalCameraRequest(std::move(answer));
    listen(bus, expected, request);

    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, cameraInterface,
                                                       QStringLiteral("AccessCamera"));
    call << QVariantMap{{QStringLiteral("handle_token"), token}};
    // The request is the watcher's parent, so a request that goes takes its watcher along.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request,
                     [request, expected](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         QDBusPendingReply<QDBusObjectPath> reply = *finished;
                         if (reply.isError()) {
                             request->finish(false);
                             return;
                         }
                         // Older portals ignore the token and name the request themselves.
                         const QString actual = reply.value().path();
                         if (actual != expected) {
                             QDBusConnection bus = QDBusConnection::sessionBus();
                             bus.disconnect(service, expected, requestInterface, QStringLiteral("Response"), request,
                                            SLOT(response(uint, QVariantMap)));
                             listen(bus, actual, request);
                         }
                     });
}

std::optional<bool> isCameraPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(service, objectPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << cameraInterface << QStringLiteral("IsCameraPresent");
    const QDBusMessage reply = bus.call(get, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    // A reply without a usable variant ends here too; toBool() alone would turn it into an
    // ordinary false.
    if (value.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return value.toBool();
}

}  // namespace portalCamera

}  // namespace nolta
