#pragma once

#include <QString>
#include <QStringList>

// One value of the core as a constant of the views, in one line: its Q_PROPERTY and its getter. A feature's
// values reach QML through a singleton of its own (`Qml<Name>` in the feature's folder, registered under the
// core's name where it can be: `NotchMetrics.openTopRadius`); the views' own sizes live in the style singleton
// beside them.
#define NOLTA_CONSTANT(Type, name, ...)          \
    Q_PROPERTY(Type name READ name CONSTANT)     \
public:                                          \
    static Type name() { return (__VA_ARGS__); } \
                                                 \
private:

namespace nolta {

// A list of the core's strings as QML reads it.
template <class Strings>
QStringList qtStrings(const Strings& strings)
{
    QStringList list;
    for (const auto text : strings) {
        list.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return list;
}

}  // namespace nolta
