/*
 * Builds the settings menu and connects its items to the notch model, the login service and the
 * application's quit. popup calls prepare, which refills one lasting QMenu from the current state,
 * and then shows it through showMenu. Changes go the other way through each action's toggled
 * signal.
 */
#include "ui/NativeSettingsMenu.h"

#include "Notch/LaunchAtLogin.h"
#include "Notch/NotchModel.h"
#include "ui/OffscreenMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPalette>

namespace nolta {

QPalette NativeSettingsMenu::darkPalette()
{
    QPalette palette;
    const QColor background(0x2a, 0x2a, 0x2c);
    const QColor text(0xf2, 0xf2, 0xf2);
    const QColor disabled(0x80, 0x80, 0x84);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x64, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4c));
    palette.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    palette.setColor(QPalette::Dark, QColor(0x1c, 0x1c, 0x1e));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Comes after the colours above: setColor without a group sets a role for all groups, so it
    // would overwrite these disabled shades if it ran later.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

NativeSettingsMenu::NativeSettingsMenu(std::shared_ptr<NotchModel> model, LoginItems* loginItems,
                                       MenuPresenter presenter, QObject* parent)
    : QObject(parent), model_(std::move(model)), loginItems_(loginItems), presenter_(std::move(presenter))
{
}

// Defined here, where QMenu is a complete type, because the header only declares it and the
// unique_ptr must be able to delete it.
NativeSettingsMenu::~NativeSettingsMenu() = default;

void NativeSettingsMenu::prepare()
{
    // A QMenu is a widget and needs a QApplication; under a plain QGuiApplication menu_ stays
    // null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        menu_->setPalette(darkPalette());
        menu_->setAccessibleName(QStringLiteral("Einstellungen"));
    }
    // Deletes the actions of the last filling together with their connections, so items do not
    // pile up and old handlers do not run.
    menu_->clear();
    // The handlers hold the model weakly, so the menu's actions do not prolong its life; once it
    // is gone, a toggle does nothing.
    const std::weak_ptr<NotchModel> weakModel = model_;

    auto addToggle = [this](const char* title, bool checked, auto onToggle) {
        QAction* action = menu_->addAction(QString::fromUtf8(title));
        action->setCheckable(true);
        // Set before the connection below, otherwise filling the menu with a checked item would
        // emit toggled and write the value straight back.
        action->setChecked(checked);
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
    // The handler shares ownership of the LaunchAtLogin object, which therefore lives on after
    // prepare returns, until the action is deleted. Without a login service the item shows
    // unchecked and is disabled.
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
    addToggle(hapticsTitle, model_->hapticsEnabled(), [weakModel](bool on) {
        if (auto model = weakModel.lock()) {
            model->setHapticsEnabled(on);
        }
    });
    menu_->addSeparator();

    QAction* quit = menu_->addAction(QString::fromUtf8(quitTitle));
    // Queued, so the menu has closed before the program's stop sequence runs.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void NativeSettingsMenu::popup(QPointF globalPosition)
{
    prepare();
    // Still null when prepare found no QApplication; then nothing opens.
    if (menu_) {
        showMenu(presenter_, *menu_, globalPosition);
    }
}

}  // namespace nolta
