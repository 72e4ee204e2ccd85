#include "platform/linux/qt/QtScreens.h"

#include "platform/linux/qt/GlobalCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace nolta {

namespace {

ScreenInfo describe(const QScreen& screen)
{
    ScreenInfo info;
    info.name = screen.name().toStdString();
    info.frame = GlobalCoordinates::fromQt(QRectF(screen.geometry()));
    info.visibleFrame = GlobalCoordinates::fromQt(QRectF(screen.availableGeometry()));
    return info;
}

}  // namespace

std::vector<ScreenInfo> QtScreens::screens() const
{
    std::vector<ScreenInfo> list;
    for (const QScreen* screen : QGuiApplication::screens()) {
        list.push_back(describe(*screen));
    }
    return list;
}

std::optional<ScreenInfo> QtScreens::mainScreen() const
{
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        return describe(*primary);
    }
    return std::nullopt;
}

std::chrono::milliseconds QtScreens::refreshInterval()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return refreshIntervalFor(screen ? std::optional<double>(screen->refreshRate()) : std::nullopt);
}

std::chrono::milliseconds QtScreens::refreshIntervalFor(std::optional<double> hertz)
{
    const double rate = hertz && *hertz >= 24 ? *hertz : 60;
    return std::chrono::milliseconds(int(std::floor(1000 / rate)));
}

}  // namespace nolta
