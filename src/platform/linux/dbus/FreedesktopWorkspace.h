#pragma once

#include "base/SerialQueue.h"
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace nolta {

// Opens URLs through GIO's default application for their type, one after another on a queue of its own;
// reveals files through the file manager's org.freedesktop.FileManager1.ShowItems on the session bus, and
// opens the parent folder when no file manager answers.
class FreedesktopWorkspace final : public Workspace {
public:
    static constexpr int revealTimeoutMs = 10000;

    explicit FreedesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus());
    ~FreedesktopWorkspace() override;

    void open(const std::string& url) override;
    void revealInFileViewer(const std::string& fileURL) override;

private:
    void openParentFolder(const std::string& fileURL);

    QDBusConnection bus_;
    std::unique_ptr<QObject> replies_;  // owns the watchers of calls under way
    SerialQueue launches_{"de.vexa.nolta.open"};
};

}  // namespace nolta
