/*
 * Turns Qt's screens, and outputs named by a compositor, into ScreenInfo values whose rectangles
 * have passed through GlobalCoordinates::fromQt. Nothing is kept between calls. output() and
 * mainOf() tie a compositor's outputs to Qt's screens by comparing rectangles, since the names may
 * differ.
 */
#include "platform/linux/qt/QtScreens.h"

#include "platform/linux/qt/GlobalCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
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

ScreenInfo QtScreens::output(std::string name, const QRect& frame)
{
    ScreenInfo info;
    info.name = std::move(name);
    info.frame = GlobalCoordinates::fromQt(QRectF(frame));
    const auto qt = QGuiApplication::screens();
    // The match is exact: a screen one pixel off counts as another one, and the output then has
    // its whole frame as its visible frame.
    const auto same = std::find_if(qt.begin(), qt.end(), [&frame](const QScreen* s) { return s->geometry() == frame; });
    info.visibleFrame = same != qt.end() ? GlobalCoordinates::fromQt(QRectF((*same)->availableGeometry())) : info.frame;
    return info;
}

std::optional<ScreenInfo> QtScreens::mainOf(const std::vector<ScreenInfo>& outputs)
{
    if (outputs.empty()) {
        return std::nullopt;
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        // Converted as output() converts its frames, so that equal places compare equal.
        const Rect frame = GlobalCoordinates::fromQt(QRectF(primary->geometry()));
        const auto it = std::find_if(outputs.begin(), outputs.end(), [&frame](const ScreenInfo& s) { return s.frame == frame; });
        if (it != outputs.end()) {
            return *it;
        }
    }
    return outputs.front();
}

std::chrono::milliseconds QtScreens::refreshInterval()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return refreshIntervalFor(screen ? std::optional<double>(screen->refreshRate()) : std::nullopt);
}

std::chrono::milliseconds QtScreens::refreshIntervalFor(std::optional<double> hertz)
{
    // 59.94 Hz gives 1000 / 59.94 = 16.68, so 16 ms; 144 Hz gives 6; a reported 10 Hz is taken as
    // 60 and gives 16.
    const double rate = hertz && *hertz >= 24 ? *hertz : 60;
    return std::chrono::milliseconds(int(std::floor(1000 / rate)));
}

}  // namespace nolta
