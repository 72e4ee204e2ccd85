/*
 * Keeps one reusable menu and refills it from the current settings before each showing. A popup
 * first runs prepare, which replaces the actions and attaches the screen submenu, then works out a
 * corner on the screen and hands the menu to the presenter. Choices travel back through the
 * actions' lambdas, which hold the model and the system display weakly, so an open menu keeps
 * neither alive.
 */
#include "Notch/NativeSettingsMenu.h"

#include "Notch/LaunchAtLogin.h"
#include "Notch/NotchModel.h"
#include "System/SystemDisplay.h"
#include "Notch/ScreenMenu.h"
#include "platform/Haptics.h"
#include "ui/MenuPresenter.h"
#include "ui/NotchMenuStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>

namespace nolta {

// The three raw pointers are borrowed and must outlive this object. Without haptics or screens
// their entries are left out; without login items the toggle stays visible but disabled.
NativeSettingsMenu::NativeSettingsMenu(std::shared_ptr<NotchModel> model, LoginItems* loginItems,
                                       const Haptics* haptics, const Screens* screens, MenuPresenter presenter,
                                       QObject* parent)
    : QObject(parent),
      model_(std::move(model)),
      loginItems_(loginItems),
      haptics_(haptics),
      screens_(screens),
      presenter_(std::move(presenter))
{
}

// Defined here because the header only forward-declares QMenu, and unique_ptr needs the complete
// type to delete it.
NativeSettingsMenu::~NativeSettingsMenu() = default;

void NativeSettingsMenu::prepare()
{
    // Widgets need a QApplication. Under a plain QGuiApplication menu_ stays null, which popup
    // takes as nothing to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        styleNotchMenu(*menu_);
        menu_->setAccessibleName(QStringLiteral("Einstellungen"));
    }
    // Clearing deletes the menu's own actions along with their connections, so a refill never
    // leaves two handlers for one toggle.
    menu_->clear();
    const std::weak_ptr<NotchModel> weakModel = model_;

    auto addToggle = [this](const char* title, bool checked, auto onToggle) {
        QAction* action = menu_->addAction(QString::fromUtf8(title));
        action->setCheckable(true);
        action->setChecked(checked);
        // Connected only after setChecked, so filling in the initial state does not write the
        // setting back.
        connect(action, &QAction::toggled, this, onToggle);
        return action;
    };

    addToggle(ringLightTitle, model_->ringLightOn(), [weakModel](bool on) {
        if (auto model = weakModel.lock()) {
            model->setRingLightOn(on);
        }
    });
    menu_->addSeparator();

    // Read from the service each time the menu opens, so a change made elsewhere shows at once.
    auto launchAtLogin = loginItems_ ? std::make_shared<LaunchAtLogin>(*loginItems_) : nullptr;
    // The lambda's shared pointer keeps this LaunchAtLogin alive as long as the connection, which
    // ends at the next refill.
    QAction* launch = addToggle(launchAtLoginTitle, launchAtLogin && launchAtLogin->isOn(), [launchAtLogin](bool on) {
        if (launchAtLogin) {
            launchAtLogin->set(on);
        }
    });
    launch->setEnabled(launchAtLogin != nullptr);

    addToggle(liveActivityTitle, model_->liveActivityEnabled(), [weakModel](bool on) {
        if (auto model = weakModel.lock()) {
            model->setLiveActivityEnabled(on);
        }
    });
    if (systemDisplay_) {
        const std::weak_ptr<SystemDisplay> weakDisplay = systemDisplay_;
        for (auto [title, kind] : {std::pair{volumeTitle, SystemActivity::Kind::volume},
                                   std::pair{brightnessTitle, SystemActivity::Kind::brightness},
                                   std::pair{powerTitle, SystemActivity::Kind::power}}) {
            addToggle(title, systemDisplay_->shows(kind), [weakDisplay, kind = kind](bool on) {
                if (auto display = weakDisplay.lock()) {
                    display->setShows(kind, on);
                }
            });
        }
    }
    if (haptics_ && haptics_->available()) {
        addToggle(hapticsTitle, model_->hapticsEnabled(), [weakModel](bool on) {
            if (auto model = weakModel.lock()) {
                model->setHapticsEnabled(on);
            }
        });
    }
    addScreenMenu();
    menu_->addSeparator();

    QAction* quit = menu_->addAction(QString::fromUtf8(quitTitle));
    // Queued, so the menu has closed before the program's stop sequence runs.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void NativeSettingsMenu::addScreenMenu()
{
    if (!screens_) {
        return;
    }
    if (!screenMenu_) {
        screenMenu_ = std::make_unique<QMenu>(QString::fromUtf8(ScreenMenu::title));
        styleNotchMenu(*screenMenu_);
        // The group is exclusive by default, so one screen is checked at a time. As a child of the
        // submenu it is deleted with it.
        screenChoices_ = new QActionGroup(screenMenu_.get());
    }
    // The screens as they are now: each action leaves its group as the clearing deletes it.
    screenMenu_->clear();
    const std::weak_ptr<NotchModel> weakModel = model_;
    for (const ScreenMenuEntry& entry : ScreenMenu::entries(*screens_, model_->screenSetting())) {
        QAction* action = screenMenu_->addAction(QString::fromStdString(entry.title));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        screenChoices_->addAction(action);
        // Uses triggered, not toggled: toggled would also fire for the entry that loses its check
        // mark.
        connect(action, &QAction::triggered, this, [weakModel, setting = entry.setting] {
            if (auto model = weakModel.lock()) {
                model->setScreenSetting(setting);
            }
        });
    }
    // Clearing the main menu took the submenu out without deleting it, so it is attached again on
    // each refill.
    menu_->addMenu(screenMenu_.get());
}

QPoint NativeSettingsMenu::place(QPoint below, QSize size, int sheetRight, const QRect& screen)
{
    // With a screen from 0 to 1000, a menu 200 wide at x 700 and sheetRight 850, the menu would
    // end at 900, so it moves to 650. With sheetRight 150 that shift would give -50, so it is
    // skipped.
    int x = below.x();
    if (x + size.width() > sheetRight && sheetRight - size.width() >= screen.left()) {
        x = sheetRight - size.width();
    }
    // The left edge is applied last and wins when the menu is wider than the screen. Left plus
    // width is used because QRect::right() is one pixel less.
    x = std::max(std::min(x, screen.left() + screen.width() - size.width()), screen.left());
    return {x, below.y()};
}

void NativeSettingsMenu::popup(QPointF below, qreal sheetRight)
{
    prepare();
    if (!menu_) {
        return;
    }
    const QPoint at = below.toPoint();
    // A point outside the known screens gives null. The primary screen then sets the limits, and
    // with no screen at all the point is used unadjusted.
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // Polishing applies the style first, so that sizeHint measures the menu as it will be drawn.
    menu_->ensurePolished();
    const QPoint corner = screen ? place(at, menu_->sizeHint(), qRound(sheetRight), screen->geometry()) : at;
    showMenu(presenter_, *menu_, corner);
}

}  // namespace nolta
