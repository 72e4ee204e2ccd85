#pragma once

#include "platform/PowerMonitor.h"

#include <QThread>

#include <memory>
#include <mutex>

namespace nolta {

class UPowerDisplayDevice;

// The charger and the charge of UPower's display device (the batteries as one) on the system bus, through
// QtDBus on a thread of its own: connecting and the first reading block. Its State and Percentage are read
// at start and again from each PropertiesChanged signal. No system bus, no UPower or no battery: unavailable.
class UPowerMonitor final : public PowerMonitor {
public:
    UPowerMonitor();
    ~UPowerMonitor() override;
    UPowerMonitor(const UPowerMonitor&) = delete;
    UPowerMonitor& operator=(const UPowerMonitor&) = delete;

    void start(PowerMonitorHandlers handlers) override;
    void stop() override;

    // UPower's device states on the charger: charging, fully charged, pending charge.
    static bool onCharger(unsigned state);

private:
    friend class UPowerDisplayDevice;
    void report(PowerState state);
    void unavailable(const std::string& reason);

    std::mutex mutex_;
    PowerMonitorHandlers handlers_;  // under the mutex
    QThread thread_;
    UPowerDisplayDevice* device_ = nullptr;  // lives on the thread
};

}  // namespace nolta
