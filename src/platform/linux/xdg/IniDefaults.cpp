#include "platform/linux/xdg/IniDefaults.h"

#include "platform/linux/xdg/XdgPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

namespace nolta {

namespace {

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

QString IniDefaults::defaultPath()
{
    return XdgPaths::configHome() + QStringLiteral("/Nolta/Nolta.conf");
}

IniDefaults::IniDefaults(const QString& path)
    : path_(path), settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    // QSettings rewrites the whole file on the first write and drops what it could not parse.
    QFile file(path_);
    const bool unreadable = settings_->status() == QSettings::FormatError
                            || (file.open(QIODevice::ReadOnly) && !isCleanIni(file.readAll()));
    file.close();
    if (unreadable) {
        const QString keep = path_ + QStringLiteral(".unreadable");
        QFile::remove(keep);
        QFile::copy(path_, keep);
    }
}

IniDefaults::~IniDefaults() = default;

std::optional<std::string> IniDefaults::storedValue(const std::string& key) const
{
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

void IniDefaults::store(const std::string& key, const std::string& value)
{
    settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings_->sync();
}

}  // namespace nolta
