#pragma once

#include "platform/LoginItems.h"

#include <QString>

#include <optional>

namespace nolta {

// Start at login through an XDG autostart entry, $XDG_CONFIG_HOME/autostart/nolta.desktop, that runs the
// program at its current absolute path. Enabled while the entry exists and is not hidden.
class XdgLoginItems final : public LoginItems {
public:
    // Empty without a configuration folder: then nothing is registered and registering fails.
    static QString defaultEntryPath();

    // `program` defaults to the running executable.
    explicit XdgLoginItems(QString entryPath = defaultEntryPath(), QString program = QString());

    bool registerApp() override;
    bool unregisterApp() override;
    LoginItemStatus status() const override;

    // One Exec argument, quoted as the desktop-entry rules ask; empty when the text cannot be written there.
    static std::optional<QString> quotedExecArgument(const QString& argument);

private:
    QString entryPath_;
    QString program_;
};

}  // namespace nolta
