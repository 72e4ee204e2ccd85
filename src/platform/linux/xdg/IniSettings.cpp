#include "platform/linux/xdg/IniSettings.h"

#include "NoltaLog.h"
#include "platform/linux/xdg/XdgPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace nolta {

namespace {

// Beyond this a file is no settings file of this program: it is set aside without being read.
constexpr qint64 largestReadable = 1024 * 1024;
// Copies of unreadable files kept beside the settings at most, so a file that breaks anew at every
// start cannot fill the folder; the oldest copies are the ones kept.
constexpr int copiesKept = 10;

// "Nolta.conf.unreadable", then "Nolta.conf.unreadable.1", "….2", …
QString backupName(const QString& path, int number)
{
    QString name = path + QStringLiteral(".unreadable");
    if (number > 0) {
        name += QLatin1Char('.') + QString::number(number);
    }
    return name;
}

bool holds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// Keeps the bytes under the first free backup name, never over an existing backup, and not at all when
// a backup already holds the same bytes.
void keepCopy(const QString& path, const QByteArray& bytes)
{
    for (int number = 0; number < copiesKept; ++number) {
        const QString name = backupName(path, number);
        if (holds(name, bytes)) {
            return;
        }
        QFile copy(name);
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            copy.write(bytes);
            return;
        }
    }
}

// Moves the file itself to the first free backup name, never over one, so nothing of it is read or copied
// (QFile::rename could fall back to copying).
bool setAside(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int number = 0; number < 1000; ++number) {
        const QByteArray to = QFile::encodeName(backupName(path, number));
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno == EINVAL && ::link(from.constData(), to.constData()) == 0) {  // no RENAME_NOREPLACE here
            return ::unlink(from.constData()) == 0;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// UTF-8 text of section headers, comments and key=value lines: what QSettings reads without losing a
// thing when it writes the file anew.
bool isCleanIni(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return false;
    }
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            continue;
        }
        if (line.indexOf(QLatin1Char('=')) <= 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString IniSettings::defaultPath()
{
    const QString config = XdgPaths::configHome();
    return config.isEmpty() ? QString() : config + QStringLiteral("/Nolta/Nolta.conf");
}

IniSettings::IniSettings(const QString& path) : path_(path)
{
    if (path_.isEmpty()) {
        return;  // no file: the values hold for the run
    }
    // A link at the settings' place would have them read from and written into whatever it points to: the
    // link is moved aside, and a fresh file takes its place.
    if (QFileInfo(path_).isSymLink()) {
        const QString aside = path_ + QStringLiteral(".link");
        if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(aside).constData()) != 0) {
            return;  // the link stays, unread and unwritten; the values hold for the run
        }
        NoltaLog::write("Einstellungen waren eine Verknüpfung, beiseitegelegt als " +
                        QFileInfo(aside).fileName().toStdString());
    }
    // A huge file, or a FIFO or device that reading could wait on forever, is moved aside unread.
    const QFileInfo info(path_);
    if (info.exists() && !info.isDir() && (!info.isFile() || info.size() > largestReadable) && !setAside(path_)) {
        return;  // it stays where it is, unread and unwritten; the values hold for the run
    }

    // QSettings rewrites the whole file on the first write and drops what it could not parse.
    QByteArray bytes;
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.read(largestReadable);
    }
    file.close();
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    if (settings_->status() == QSettings::FormatError || !isCleanIni(bytes)) {
        keepCopy(path_, bytes);
    }
}

IniSettings::~IniSettings() = default;

std::optional<std::string> IniSettings::storedValue(const std::string& key) const
{
    if (!settings_) {
        const auto found = memory_.find(key);
        return found == memory_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    const QVariant value = settings_->value(QString::fromStdString(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    // An unquoted value with commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    }
    if (!value.canConvert<QString>()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

void IniSettings::store(const std::string& key, const std::string& value)
{
    if (!settings_) {
        memory_[key] = value;
        return;
    }
    settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings_->sync();
}

}  // namespace nolta
