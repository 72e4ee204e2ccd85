#include "platform/linux/qt/MenuClickCatcher.h"

#include "platform/linux/qt/QtPanel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>

#include <algorithm>
#include <functional>

namespace nolta {

namespace {

class CatcherWindow final : public QRasterWindow {
public:
    explicit CatcherWindow(std::function<void()> onPress) : onPress_(std::move(onPress))
    {
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        setFlags(QtPanel::flags());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
    }

    // The menu's grab normally takes the click; one that got here all the same still closes the menu.
    void mousePressEvent(QMouseEvent*) override { onPress_(); }

private:
    std::function<void()> onPress_;
};

}  // namespace

MenuClickCatcher::MenuClickCatcher()
{
    QCoreApplication::instance()->installEventFilter(this);
}

MenuClickCatcher::~MenuClickCatcher()
{
    if (auto* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

bool MenuClickCatcher::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() && watched->inherits("QMenu")) {
        if (type == QEvent::Show) {
            menuShown(watched);
        } else {
            menuHidden(watched);
        }
    }
    return false;
}

void MenuClickCatcher::menuShown(QObject* menu)
{
    if (std::any_of(shownMenus_.begin(), shownMenus_.end(), [menu](const Shown& s) { return s.menu == menu; })) {
        return;
    }
    shownMenus_.push_back({menu, connect(menu, &QObject::destroyed, this, [this, menu] { menuHidden(menu); })});
    if (!window_) {
        window_ = std::make_unique<CatcherWindow>([this] { closeMenus(); });
    }
    if (window_->isVisible()) {
        return;
    }
    QRect everywhere;
    for (const QScreen* screen : QGuiApplication::screens()) {
        everywhere |= screen->geometry();
    }
    window_->setGeometry(everywhere);
    window_->show();
}

void MenuClickCatcher::menuHidden(QObject* menu)
{
    auto it = std::find_if(shownMenus_.begin(), shownMenus_.end(), [menu](const Shown& s) { return s.menu == menu; });
    if (it == shownMenus_.end()) {
        return;
    }
    disconnect(it->destroyed);
    shownMenus_.erase(it);
    if (shownMenus_.empty() && window_) {
        window_->hide();
    }
}

void MenuClickCatcher::closeMenus()
{
    // Each close takes its menu off the list, and may take a submenu along.
    std::vector<QPointer<QObject>> menus;
    for (const Shown& shown : shownMenus_) {
        menus.emplace_back(shown.menu);
    }
    for (const auto& menu : menus) {
        if (menu) {
            QMetaObject::invokeMethod(menu, "close");
        }
    }
}

}  // namespace nolta
