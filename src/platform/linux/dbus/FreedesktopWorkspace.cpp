// GIO first: its headers name a field `signals`, which Qt defines as a keyword.
#include <gio/gio.h>

#include "platform/linux/dbus/FreedesktopWorkspace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace nolta {

// The watchers have replies_ as parent and their callbacks have it as context, so destroying it
// drops the replies still awaited and no callback runs on a workspace that is gone.
FreedesktopWorkspace::FreedesktopWorkspace(QDBusConnection bus)
    : bus_(std::move(bus)), replies_(std::make_unique<QObject>())
{
}

FreedesktopWorkspace::~FreedesktopWorkspace() = default;

// Returns before anything is launched; a failed launch is not reported to the caller.
void FreedesktopWorkspace::open(const std::string& url)
{
    // Finding and starting the application reads the MIME and desktop-file databases and may wait on the
    // session bus: never on the main thread.
    launches_.async([url] {
        GError* error = nullptr;
        g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
        if (error) {
            g_error_free(error);
        }
    });
}

void FreedesktopWorkspace::revealInFileViewer(const std::string& fileURL)
{
    if (!bus_.isConnected()) {
        openParentFolder(fileURL);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromStdString(fileURL)} << QString();
    // The timeout turns silence into an error reply, so after 10000 ms the fallback below still
    // runs.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, revealTimeoutMs), replies_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, replies_.get(),
                     [this, fileURL](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             openParentFolder(fileURL);
                         }
                         // Deferred, because the watcher is still emitting the signal that runs
                         // this.
                         finished->deleteLater();
                     });
}

void FreedesktopWorkspace::openParentFolder(const std::string& fileURL)
{
    const QUrl url(QString::fromStdString(fileURL));
    if (!url.isLocalFile()) {
        return;
    }
    const QString parent = QFileInfo(QDir::cleanPath(url.toLocalFile())).absolutePath();
    open(QUrl::fromLocalFile(parent).toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace nolta
