#pragma once

#include "platform/Defaults.h"

#include <QString>

#include <memory>

class QSettings;

namespace nolta {

// The user's defaults in an INI file as QSettings writes it, keys in [General]. Every write is synced at
// once. A file that cannot be read as INI is kept beside it (".unreadable") before anything overwrites it;
// what could be read still counts. When the file cannot be written, the values hold for this run.
class IniDefaults final : public Defaults {
public:
    // $XDG_CONFIG_HOME/Nolta/Nolta.conf.
    static QString defaultPath();

    explicit IniDefaults(const QString& path = defaultPath());
    ~IniDefaults() override;

    const QString& path() const { return path_; }

protected:
    std::optional<std::string> storedValue(const std::string& key) const override;
    void store(const std::string& key, const std::string& value) override;

private:
    QString path_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace nolta
