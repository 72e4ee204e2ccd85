/*
 * Keeps one QMenu and refills it for the tile it is opened on. Popping up first rebuilds the items
 * around that tile's functions, then hands the menu to the presenter.
 */
#include "Shelf/NativeShelfMenu.h"

#include "ui/MenuPresenter.h"
#include "ui/NotchMenuStyle.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace nolta {

NativeShelfMenu::NativeShelfMenu(MenuPresenter presenter, QObject* parent)
    : QObject(parent), presenter_(std::move(presenter))
{
}

NativeShelfMenu::~NativeShelfMenu() = default;

void NativeShelfMenu::prepare(Actions actions)
{
    // QMenu is a widget and needs a QApplication; under a plain QGuiApplication no menu is made
    // and popup shows nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        styleNotchMenu(*menu_);
        menu_->setAccessibleName(QStringLiteral("Ablage"));
    }
    // Clearing deletes the actions the menu owns and their connections, so no item still acts on
    // the previous tile.
    menu_->clear();
    auto add = [this](const char* title, std::function<void()> action) {
        // Queued, so the menu has closed before the action runs (a removal takes the tile away).
        connect(menu_->addAction(QString::fromUtf8(title)), &QAction::triggered, this,
                [action = std::move(action)] {
                    if (action) {
                        action();
                    }
                },
                Qt::QueuedConnection);
    };
    add(openTitle, std::move(actions.open));
    add(revealTitle, std::move(actions.reveal));
    menu_->addSeparator();
    add(removeTitle, std::move(actions.remove));
}

void NativeShelfMenu::popup(QPointF globalPosition, Actions actions)
{
    prepare(std::move(actions));
    if (menu_) {
        showMenu(presenter_, *menu_, globalPosition);
    }
}

}  // namespace nolta
