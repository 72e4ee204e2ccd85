/*
 * Drives OffscreenMenu over a real QMenu without putting the menu on screen: points in the menu's
 * own coordinates go into hover, release and submenuAt, and the results show in return values, in
 * the picture and in the QActions. The last test covers showMenu, which hands the menu and its
 * position to a MenuPresenter.
 */
#include "platform/linux/wayland/OffscreenMenu.h"
#include "ui/MenuPresenter.h"
#include "ui/NotchMenuStyle.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace nolta;

namespace {

struct OffscreenMenuTest : ::testing::Test {
    QMenu menu;
    QAction* toggle = nullptr;
    QAction* disabled = nullptr;
    QAction* last = nullptr;
    int lastTriggered = 0;

    void SetUp() override
    {
        styleNotchMenu(menu);
        toggle = menu.addAction(QStringLiteral("Ringlicht"));
        toggle->setCheckable(true);
        menu.addSeparator();
        disabled = menu.addAction(QStringLiteral("Beim Anmelden öffnen"));
        disabled->setEnabled(false);
        last = menu.addAction(QStringLiteral("Nolta beenden"));
        QObject::connect(last, &QAction::triggered, [this] { ++lastTriggered; });
    }

    // In the menu's coordinates, which is what OffscreenMenu takes. Going through QRectF keeps
    // half pixels that QRect's integer centre would round away.
    QPointF centre(QAction* action) const { return QRectF(menu.actionGeometry(action)).center(); }
};

}  // namespace

TEST_F(OffscreenMenuTest, ItemsUnderThePointerLightUpAndAClickChoosesOnlyEnabledItems)
{
    OffscreenMenu offscreen(menu);
    ASSERT_FALSE(offscreen.size().isEmpty());
    const QImage plain = offscreen.picture();
    EXPECT_EQ(plain.size(), offscreen.size());

    // The return value says whether the picture has changed and must be drawn again, not whether
    // an item lies under the point.
    EXPECT_TRUE(offscreen.hover(centre(last)));
    EXPECT_FALSE(offscreen.hover(centre(last)));  // the same item: nothing to draw again
    EXPECT_NE(offscreen.picture(), plain);
    EXPECT_TRUE(offscreen.hover(centre(disabled)));  // off the item before: no item lit now
    EXPECT_EQ(offscreen.picture(), plain);
    EXPECT_FALSE(offscreen.hover(std::nullopt));

    // The middle of the gap between the items above and below the divider, so it holds for
    // whatever height the style gives the divider.
    const QPointF separator((centre(toggle).x()), (menu.actionGeometry(toggle).bottom() + menu.actionGeometry(disabled).top()) / 2.0);
    for (const QPointF& point : {separator, centre(disabled), QPointF(-5, -5)}) {
        EXPECT_FALSE(offscreen.release(point)) << point.x() << "," << point.y();
    }
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(offscreen.release(centre(toggle)));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(offscreen.release(centre(last)));
    EXPECT_EQ(lastTriggered, 1);
}

TEST_F(OffscreenMenuTest, AClickOnASubmenusItemOpensTheSubmenuInsteadOfChoosing)
{
    QMenu screens(QStringLiteral("Bildschirm"));
    screens.addAction(QStringLiteral("Hauptbildschirm"));
    QAction* item = menu.addMenu(&screens);
    OffscreenMenu offscreen(menu);
    EXPECT_EQ(offscreen.submenuAt(centre(item)), &screens);
    for (QAction* plain : {toggle, last}) {
        EXPECT_EQ(offscreen.submenuAt(centre(plain)), nullptr);
    }
    EXPECT_EQ(offscreen.submenuAt(QPointF(-5, -5)), nullptr);
    // Disabled after OffscreenMenu was built, so submenuAt has to go by the action's present
    // state.
    item->setEnabled(false);
    EXPECT_EQ(offscreen.submenuAt(centre(item)), nullptr);
}

TEST(ShowMenuTest, APresenterShowsTheMenusInsteadOfQt)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Öffnen"));
    QMenu* shown = nullptr;
    QPointF at;
    const MenuPresenter presenter = [&](QMenu& m, QPointF p) {
        shown = &m;
        at = p;
    };
    showMenu(presenter, menu, {100, 40});
    EXPECT_EQ(shown, &menu);
    EXPECT_EQ(at, QPointF(100, 40));
    EXPECT_FALSE(menu.isVisible());
}
