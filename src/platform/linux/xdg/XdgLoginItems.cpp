/*
 * Turns start at login on and off by writing and deleting one desktop entry file, and reads the
 * state back from that same file. No state is cached, so status() also sees changes made by other
 * programs. registerApp() passes the program path through quotedExecArgument() and gives up before
 * touching the disk if the path cannot be written as an Exec argument.
 */
#include "platform/linux/xdg/XdgLoginItems.h"

#include "platform/linux/xdg/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace nolta {

QString XdgLoginItems::defaultEntryPath()
{
    const QString config = XdgPaths::configHome();
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart/nolta.desktop");
}

XdgLoginItems::XdgLoginItems(QString entryPath, QString program)
    : entryPath_(std::move(entryPath)), program_(std::move(program))
{
}

// Readers undo two layers, first the string escapes and then the quoting, so both are applied
// here. For example, /opt/a$b% becomes "/opt/a\\$b%%", with the quotes included.
std::optional<QString> XdgLoginItems::quotedExecArgument(const QString& argument)
{
    if (argument.isEmpty()) {
        return std::nullopt;
    }
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return std::nullopt;  // a line break or control character has no place in one line
        }
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            // Escaped once inside the quotes, and that backslash once more as a string value.
            quoted += QStringLiteral("\\\\");
            // A backslash thus ends up as four, the other three characters as two backslashes and
            // themselves.
            quoted += c == QLatin1Char('\\') ? QStringLiteral("\\\\") : QString(c);
            break;
        case '%':
            quoted += QStringLiteral("%%");  // not a field code
            break;
        default:
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

bool XdgLoginItems::registerApp()
{
    const QString program = program_.isEmpty() ? QCoreApplication::applicationFilePath() : program_;
    // A relative path would depend on the session's working directory; an empty one is refused
    // here as well.
    if (entryPath_.isEmpty() || !QFileInfo(program).isAbsolute()) {
        return false;
    }
    const auto exec = quotedExecArgument(program);
    if (!exec) {
        return false;
    }
    if (!QDir().mkpath(QFileInfo(entryPath_).absolutePath())) {
        return false;
    }
    // The text goes to a temporary file that replaces the entry only on commit, so a failure
    // leaves an earlier entry intact.
    QSaveFile file(entryPath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    // Once the program is gone (the package removed), the session skips the entry instead of failing on it.
    QString tryExec = program;
    // TryExec is a plain string without quotes or field codes, so only backslashes are doubled and
    // a % stays single.
    tryExec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QTextStream out(&file);
    // The entry is written whole, so a Hidden=true from before disappears and registering enables
    // it again.
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Nolta\n"
        << "Exec=" << *exec << "\n"
        << "TryExec=" << tryExec << "\n"
        << "Icon=nolta\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // The stream buffers its text; it must reach the file before commit() puts the file in place.
    out.flush();
    return file.commit();
}

bool XdgLoginItems::unregisterApp()
{
    if (entryPath_.isEmpty() || !QFileInfo::exists(entryPath_)) {
        // No entry is already the wanted result, so unregistering twice succeeds.
        return true;
    }
    return QFile::remove(entryPath_);
}

LoginItemStatus XdgLoginItems::status() const
{
    QFile file(entryPath_);
    if (entryPath_.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return LoginItemStatus::NotRegistered;
    }
    // Only keys in the [Desktop Entry] group count; a Hidden line under another header is ignored.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Spaces around the equals sign are accepted, so "Hidden = true" matches; case matters.
        if (equals > 0 && line.left(equals).trimmed() == QStringLiteral("Hidden")
            && line.mid(equals + 1).trimmed() == QStringLiteral("true")) {
            return LoginItemStatus::NotRegistered;
        }
    }
    return LoginItemStatus::Enabled;
}

}  // namespace nolta
