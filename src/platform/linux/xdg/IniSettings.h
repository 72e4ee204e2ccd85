#pragma once

#include "platform/Settings.h"

#include <QString>

#include <map>
#include <memory>

class QSettings;

namespace nolta {

// The user's settings in an INI file as QSettings writes it, keys in [General]. Every write is synced at
// once. A file that cannot be read as INI is copied beside it (".unreadable", or ".unreadable.1" and on when
// an earlier copy holds other bytes) before anything overwrites it; what could be read still counts. A file
// above 1 MiB, or one that is no regular file, is moved to such a name unread. When the file cannot be
// written, or there is no path, the values hold for this run.
class IniSettings final : public Settings {
public:
    // $XDG_CONFIG_HOME/Nolta/Nolta.conf; empty without a configuration folder.
    static QString defaultPath();

    explicit IniSettings(const QString& path = defaultPath());
    ~IniSettings() override;

    const QString& path() const { return path_; }

protected:
    std::optional<std::string> storedValue(const std::string& key) const override;
    void store(const std::string& key, const std::string& value) override;

private:
    QString path_;
    std::unique_ptr<QSettings> settings_;  // none without a path
    std::map<std::string, std::string> memory_;
};

}  // namespace nolta
