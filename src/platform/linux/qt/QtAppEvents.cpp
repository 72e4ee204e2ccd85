/*
 * Turns Qt's screen signals and the showing and hiding of menus into the app's notifications.
 * Screen signals meet in screensChanged(), menu events in menuShown() and menuGone(), which the
 * application-wide event filter calls. Handlers do not run inside the signal or event that caused
 * them, but from a queued call once control is back in the event loop.
 */
#include "platform/linux/qt/QtAppEvents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace nolta {

QtAppEvents::QtAppEvents(QObject* parent) : QObject(parent)
{
    auto* app = qGuiApp;
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { screensChanged(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { screensChanged(); });
    app->installEventFilter(this);
}

QtAppEvents::~QtAppEvents()
{
    // The application may be gone already, and its filter list with it.
    if (auto* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void QtAppEvents::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { screensChanged(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { screensChanged(); });
    // A new scale shows as a new dots-per-inch.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { screensChanged(); });
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] { screensChanged(); });
}

// Works on a copy of the list, so a handler registered after this call is not run for it. The
// queued call is dropped if `context` is destroyed first.
void QtAppEvents::deliver(QObject* context, const std::vector<std::function<void()>>& handlers)
{
    QMetaObject::invokeMethod(
        context,
        [handlers] {
            for (const auto& handler : handlers) {
                handler();
            }
        },
        Qt::QueuedConnection);
}

void QtAppEvents::screensChanged()
{
    // One change of the configuration arrives as several signals; the handlers run once for all of them.
    if (screenChangePending_) {
        return;
    }
    screenChangePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the handlers run, so that a change one of them causes queues another
            // round.
            screenChangePending_ = false;
            for (const auto& handler : screenHandlers_) {
                handler();
            }
        },
        Qt::QueuedConnection);
}

void QtAppEvents::onScreenParametersChanged(std::function<void()> handler)
{
    screenHandlers_.push_back(std::move(handler));
}

void QtAppEvents::onMenuDidBeginTracking(std::function<void()> handler)
{
    beginHandlers_.push_back(std::move(handler));
}

void QtAppEvents::onMenuDidEndTracking(std::function<void()> handler)
{
    endHandlers_.push_back(std::move(handler));
}

// Showing the same menu twice changes nothing. A menu and then its submenu give one begin, and the
// end waits until both are gone.
void QtAppEvents::menuShown(QObject* menu)
{
    if (visibleMenus_.contains(menu)) {
        return;
    }
    const bool first = visibleMenus_.isEmpty();
    // A menu deleted while shown sends its hide event as a plain widget, so its destruction counts too.
    visibleMenus_.insert(menu, connect(menu, &QObject::destroyed, this, [this, menu] { menuGone(menu); }));
    if (first) {
        deliver(this, beginHandlers_);
    }
}

void QtAppEvents::menuGone(QObject* menu)
{
    auto it = visibleMenus_.find(menu);
    if (it == visibleMenus_.end()) {
        return;
    }
    // The menu may live on and be shown again, which makes a new watch; the old one would stay
    // beside it.
    disconnect(it.value());
    visibleMenus_.erase(it);
    if (visibleMenus_.isEmpty()) {
        deliver(this, endHandlers_);
    }
}

void QtAppEvents::closeMenus()
{
    // Each close takes its menu off the list, and may take a submenu along.
    std::vector<QPointer<QObject>> menus;
    // Weak copies: closing a menu changes visibleMenus_ through menuGone(), which would break a
    // loop over it, and a menu deleted on the way reads as null.
    for (auto it = visibleMenus_.cbegin(); it != visibleMenus_.cend(); ++it) {
        menus.emplace_back(it.key());
    }
    for (const auto& menu : menus) {
        if (menu) {
            QMetaObject::invokeMethod(menu, "close");
        }
    }
}

bool QtAppEvents::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() && watched->inherits("QMenu")) {
        if (type == QEvent::Show) {
            menuShown(watched);
        } else {
            menuGone(watched);
        }
    }
    return false;
}

}  // namespace nolta
