#pragma once

#include "platform/CrossProcessNotifications.h"

#include <QObject>

#include <map>
#include <vector>

class QDBusMessage;

namespace nolta {

// Cross-process notifications as D-Bus signals on the session bus: the name "de.vexa.nolta.open" is
// member "open" of interface "de.vexa.nolta", from any sender and on any object path. Without a session
// bus Nolta runs without them and says nothing.
class DBusNotifications final : public QObject, public CrossProcessNotifications {
    Q_OBJECT
public:
    explicit DBusNotifications(QObject* parent = nullptr);

    void observe(const std::string& name, std::function<void()> handler) override;

    bool isConnected() const;

private Q_SLOTS:
    // Takes the message itself, so signals with any arguments match; none are read.
    void onSignal(const QDBusMessage& message);

private:
    std::map<std::string, std::vector<std::function<void()>>> handlers_;
};

}  // namespace nolta
