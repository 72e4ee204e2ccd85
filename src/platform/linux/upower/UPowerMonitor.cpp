/*
 * Follows UPower's display device from a QThread and passes charger state and percentage to the
 * handlers. start() moves a helper object to the thread, whose started signal runs begin():
 * connect to the bus, subscribe, read all properties once. Later signals go through take(), which
 * merges them into the known state and reports only differences. stop() clears the handlers, has
 * the helper disconnect on its own thread, then ends the thread. Handlers run on that thread under
 * the mutex and must not call stop(), which would wait for itself.
 */
#include "platform/linux/upower/UPowerMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include <utility>

namespace nolta {

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString displayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString connectionName = QStringLiteral("nolta.upower");

// UPower's device types: 2 is a battery.
constexpr unsigned batteryType = 2;

}  // namespace

// On the monitor's thread: the bus connection, the reading and the signal's slot.
class UPowerDisplayDevice final : public QObject {
    Q_OBJECT

public:
    explicit UPowerDisplayDevice(UPowerMonitor& owner) : owner_(owner) {}

    void begin()
    {
        // A connection under its own name, so that end() can drop it without touching Qt's shared
        // system bus connection.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName);
        if (!bus.isConnected()) {
            owner_.unavailable("kein Systembus");
            return;
        }
        // Listening before reading, so a change in between is not lost. The reading starts UPower where the
        // bus starts it on demand.
        bus.connect(service, displayDevice, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        QDBusMessage call = QDBusMessage::createMethodCall(service, displayDevice, propertiesInterface,
                                                           QStringLiteral("GetAll"));
        call << deviceInterface;
        // Blocks this thread until the answer or a timeout; a stop() meanwhile waits for it too.
        const QDBusReply<QVariantMap> reply = bus.call(call);
        if (!reply.isValid()) {
            const bool missing = reply.error().type() == QDBusError::ServiceUnknown;
            owner_.unavailable(missing ? std::string("kein UPower auf dem Systembus")
                                       : "UPower antwortet nicht: " + reply.error().message().toStdString());
            return;
        }
        const QVariantMap properties = reply.value();
        const bool present = properties.value(QStringLiteral("IsPresent")).toBool();
        // A property missing from the reply converts to false or 0, and so counts as no battery.
        if (!present || properties.value(QStringLiteral("Type")).toUInt() != batteryType) {
            owner_.unavailable("kein Akku");
            return;
        }
        take(properties);
        // Set last, so signals count only after a complete first reading, and not at all when
        // begin() gave up.
        running_ = true;
    }

    void end()
    {
        running_ = false;
        QDBusConnection::disconnectFromBus(connectionName);
    }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // The signal is sent for any interface of the object, so the others are filtered out here.
        if (running_ && interface == deviceInterface) {
            take(changed);
        }
    }

private:
    // Takes a full or a partial map: a property that is absent keeps its last value. At 80 percent
    // on the charger, a change holding only Percentage 79 reports 79, still on the charger.
    void take(const QVariantMap& properties)
    {
        if (auto it = properties.find(QStringLiteral("State")); it != properties.end()) {
            const unsigned state = it->toUInt();
            if (state != 0) {  // unknown: as it was
                state_.onCharger = UPowerMonitor::onCharger(state);
            }
        }
        if (auto it = properties.find(QStringLiteral("Percentage")); it != properties.end()) {
            state_.percent = it->toDouble();
        }
        // The first reading is reported even if it equals a default PowerState, which the
        // comparison alone would swallow.
        if (state_ != reported_ || first_) {
            first_ = false;
            reported_ = state_;
            owner_.report(state_);
        }
    }

    UPowerMonitor& owner_;
    PowerState state_;
    PowerState reported_;
    bool first_ = true;
    bool running_ = false;
};

UPowerMonitor::UPowerMonitor() { thread_.setObjectName(QStringLiteral("nolta.upower")); }

// A QThread must not be destroyed while it runs, so it is ended here.
UPowerMonitor::~UPowerMonitor() { stop(); }

bool UPowerMonitor::onCharger(unsigned state) { return state == 1 || state == 4 || state == 5; }

void UPowerMonitor::start(PowerMonitorHandlers handlers)
{
    if (thread_.isRunning()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        handlers_ = std::move(handlers);
    }
    // Made without a parent, since Qt does not move an object that has one to another thread. The
    // finished signal deletes it.
    device_ = new UPowerDisplayDevice(*this);
    device_->moveToThread(&thread_);
    // With the device as context, begin() runs on the device's thread and not on the caller's.
    // Both connections must stand before the thread starts.
    QObject::connect(&thread_, &QThread::started, device_, [device = device_] { device->begin(); });
    QObject::connect(&thread_, &QThread::finished, device_, &QObject::deleteLater);
    thread_.start();
}

void UPowerMonitor::stop()
{
    {
        // Released before the blocking call below: begin() may be waiting for this mutex in
        // report(), and end() cannot run until begin() has returned.
        std::lock_guard lock(mutex_);
        handlers_ = {};
    }
    if (thread_.isRunning()) {
        // Queued behind begin() and waited for, so the bus connection is closed before the event
        // loop is told to quit.
        QMetaObject::invokeMethod(device_, [device = device_] { device->end(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        device_ = nullptr;
    }
}

void UPowerMonitor::report(PowerState state)
{
    std::lock_guard lock(mutex_);
    if (handlers_.onPower) {
        handlers_.onPower(state);
    }
}

void UPowerMonitor::unavailable(const std::string& reason)
{
    std::lock_guard lock(mutex_);
    if (handlers_.onUnavailable) {
        handlers_.onUnavailable(reason);
    }
}

}  // namespace nolta

#include "UPowerMonitor.moc"
