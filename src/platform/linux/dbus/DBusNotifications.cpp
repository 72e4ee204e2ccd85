#include "platform/linux/dbus/DBusNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace nolta {

namespace {

// "de.vexa.nolta.open" → interface "de.vexa.nolta", member "open".
bool split(const std::string& name, QString& interface, QString& member)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return false;
    }
    interface = QString::fromStdString(name.substr(0, dot));
    member = QString::fromStdString(name.substr(dot + 1));
    return true;
}

}  // namespace

DBusNotifications::DBusNotifications(QObject* parent) : QObject(parent) {}

bool DBusNotifications::isConnected() const
{
    return QDBusConnection::sessionBus().isConnected();
}

void DBusNotifications::observe(const std::string& name, std::function<void()> handler)
{
    QString interface;
    QString member;
    if (!handler || !split(name, interface, member)) {
        return;
    }
    auto& list = handlers_[name];
    const bool first = list.empty();
    list.push_back(std::move(handler));
    if (!first) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    bus.connect(QString(), QString(), interface, member, this, SLOT(onSignal(QDBusMessage)));
}

void DBusNotifications::onSignal(const QDBusMessage& message)
{
    const std::string name = (message.interface() + QLatin1Char('.') + message.member()).toStdString();
    auto it = handlers_.find(name);
    if (it == handlers_.end()) {
        return;
    }
    const auto handlers = it->second;  // a handler may observe more
    for (const auto& handler : handlers) {
        handler();
    }
}

}  // namespace nolta
