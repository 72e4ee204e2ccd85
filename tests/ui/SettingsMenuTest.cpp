/*
 * Checks the settings menu at the gear: which items it has, where it opens, and how its actions
 * act on the model, the stored settings, the login item service and the event loop. The tests
 * mostly change the model or a fake, call prepare as an opening would, and read the QActions
 * afterwards. Actions are therefore looked up again after a change, since their check states are
 * brought up to date by prepare. Placement is tested apart from this, as plain arithmetic on
 * rectangles.
 */
#include "Notch/NativeSettingsMenu.h"
#include "Notch/NotchMetrics.h"
#include "Notch/Views.h"
#include "ViewFixture.h"
#include "support/FakeInput.h"
#include "support/FakeScreens.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

using namespace nolta;
using namespace nolta::testing;

namespace {

struct SettingsMenuTest : ViewFixture {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    // Found among root's descendants, so it dies with root and must be looked up again when root
    // is replaced.
    NativeSettingsMenu* settings = nullptr;
    FakeHaptics haptics;

    void SetUp() override
    {
        ViewFixture::SetUp();
        window = makeWindow((1920 - 884) / 2, 0, 884, 32 + 190);
        NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
        inputs.haptics = &haptics;
        root = createNotchRootView(engine, inputs, window->contentItem());
        ASSERT_NE(root, nullptr);
        settings = root->findChild<NativeSettingsMenu*>();
        ASSERT_NE(settings, nullptr);
    }

    void TearDown() override
    {
        // Either can be null: settings when SetUp stopped early, the menu when nothing has built
        // it yet. This has to come before root is deleted, which takes settings with it.
        if (settings && settings->menu()) {
            settings->menu()->hide();
        }
        // Deleted while the window still exists. A deleted item takes itself off its parent, so
        // the window doesn't free it a second time.
        delete root;
        window.reset();
        ViewFixture::TearDown();
    }

    QList<QAction*> items()
    {
        // Stands for an opening: the items are refreshed before they are read.
        settings->prepare();
        return settings->menu()->actions();
    }
    // Prepares the menu on each call, so the action shows the current state. Null if no item has
    // this title.
    QAction* item(const char* title)
    {
        for (QAction* action : items()) {
            if (action->text() == QString::fromUtf8(title)) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(SettingsMenuTest, TheGearOpensTheMenuBelowIt)
{
    // The gear is located only after the sheet has come to rest, as the press has to hit its final
    // place.
    model->setIsOpen(true);
    settle(root);
    QQuickItem* gear = root->findChild<QQuickItem*>(QStringLiteral("settingsButton"));
    ASSERT_NE(gear, nullptr);
    const QPointF centre = gear->mapToScene(QPointF(gear->width() / 2, gear->height() / 2));
    // Only a press is sent, no release: the menu has to open on the press.
    QMouseEvent press(QEvent::MouseButtonPress, centre, window->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &press);
    ASSERT_NE(settings->menu(), nullptr);
    ASSERT_TRUE(waitFor([&] { return settings->menu()->isVisible(); }));

    const QPoint below = window->mapToGlobal(gear->mapToScene(QPointF(0, gear->height())).toPoint());
    // Wider than the gear and what is right of it: it ends at the right edge of the sheet's body.
    const int sheetRight = window->x() + qRound((NotchMetrics::panelWidth + NotchMetrics::openBodyWidth) / 2);
    // Makes sure the menu really is too wide to stay at the gear; otherwise the next check
    // wouldn't exercise the shift to the left.
    ASSERT_GT(below.x() + settings->menu()->width(), sheetRight);
    EXPECT_EQ(settings->menu()->pos(), QPoint(sheetRight - settings->menu()->width(), below.y()));
    waitFor([] { return false; }, 300);  // let both windows paint for the picture
    // The window starts at x = 518, so the grab from 418 leaves 100 pixels of screen to its left.
    keep(QGuiApplication::primaryScreen()->grabWindow(0, 418, 0, 1200, 400).toImage(), "open-settings-menu");
}

TEST_F(SettingsMenuTest, HasTheFiveItemsInOrderWithTheModelsCheckStates)
{
    // Haptics ends up as the one toggle that is off, so a state shown on the wrong item would be
    // noticed.
    model->setHapticsEnabled(false);
    model->setRingLightOn(true);
    loginItems.current = LoginItemStatus::Enabled;

    const QList<QAction*> actions = items();
    // Five items and two dividers. The loop below indexes by position, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(actions.size(), 7);
    const struct {
        const char* title;  // null: a divider
        bool checkable;
        bool checked;
    } expected[] = {
        {"Ringlicht", true, true},
        {nullptr, false, false},
        {"Beim Anmelden öffnen", true, true},
        {"Musik in der Notch anzeigen", true, true},
        {"Haptisches Feedback", true, false},
        {nullptr, false, false},
        {"Nolta beenden", false, false},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        QAction* action = actions[i];
        if (!expected[i].title) {
            EXPECT_TRUE(action->isSeparator());
            continue;
        }
        EXPECT_EQ(action->text(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(action->isCheckable(), expected[i].checkable);
        EXPECT_EQ(action->isChecked(), expected[i].checked);
        EXPECT_TRUE(action->isEnabled());
    }
}

TEST_F(SettingsMenuTest, WithoutAHapticDeviceTheHapticsItemIsLeftOutAndItsSettingKept)
{
    model->setHapticsEnabled(false);
    haptics.present = false;

    QStringList titles;
    for (QAction* action : items()) {
        // Dividers become empty strings, so the comparison covers their positions too and would
        // catch a divider left doubled.
        titles.append(action->isSeparator() ? QString() : action->text());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Ringlicht"), QString(), QString::fromUtf8("Beim Anmelden öffnen"),
                                   QStringLiteral("Musik in der Notch anzeigen"), QString(),
                                   QStringLiteral("Nolta beenden")}));
    EXPECT_FALSE(model->hapticsEnabled());
    EXPECT_EQ(userSettings.stored["haptics"], "false");

    // A device that comes back finds the setting as it was.
    haptics.present = true;
    QAction* toggle = item("Haptisches Feedback");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(SettingsMenuTest, TheScreenSubmenuListsTheConnectedOutputsAndAppliesTheChoiceAtOnce)
{
    FakeScreens screens;
    auto named = [](Rect frame, const char* name) {
        ScreenInfo screen = FakeScreens::plain(frame, 0);
        screen.name = name;
        return screen;
    };
    screens.list = {named({0, 0, 1920, 1080}, "eDP-1"), named({1920, 0, 2560, 1440}, "HDMI-A-1")};
    // Built directly, as the fixture's own menu was given no screens. It shares the fixture's
    // model, so choices still reach userSettings.
    NativeSettingsMenu withScreens(model, &loginItems, &haptics, &screens);
    const auto titles = [&withScreens] {
        // Each call is a new opening. The tick stands for the checked state, so one string
        // comparison covers both text and choice.
        withScreens.prepare();
        QStringList list;
        for (QAction* action : withScreens.screenMenu()->actions()) {
            list.append(action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString()));
        }
        return list;
    };

    // Opened repeatedly because the list is filled anew each time: entries left over from the
    // opening before would show as duplicates.
    for (int opening = 0; opening < 3; ++opening) {
        EXPECT_EQ(titles(), (QStringList{QString::fromUtf8("Hauptbildschirm ✓"), QString::fromUtf8("eDP-1 (1920 × 1080)"),
                                         QString::fromUtf8("HDMI-A-1 (2560 × 1440)")}));
    }
    // Before the quit item's divider, after the toggles.
    const QList<QAction*> actions = withScreens.menu()->actions();
    // The seven entries of the plain menu plus the submenu's item, which sits at index 5, between
    // the haptics toggle at 4 and the divider at 6.
    ASSERT_EQ(actions.size(), 8);
    EXPECT_EQ(actions[5]->menu(), withScreens.screenMenu());
    EXPECT_EQ(actions[5]->text(), QStringLiteral("Bildschirm"));

    withScreens.screenMenu()->actions()[2]->trigger();
    // The output's bare name is stored, not the title with the resolution.
    EXPECT_EQ(model->screenSetting(), "HDMI-A-1");
    EXPECT_EQ(userSettings.stored["screen"], "HDMI-A-1");
    EXPECT_EQ(titles()[2], QString::fromUtf8("HDMI-A-1 (2560 × 1440) ✓"));

    // Unplugged: it is no longer offered, nothing is checked, and the choice stays stored.
    screens.list.pop_back();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Hauptbildschirm"), QString::fromUtf8("eDP-1 (1920 × 1080)")}));
    withScreens.screenMenu()->actions()[0]->trigger();
    EXPECT_EQ(model->screenSetting(), "main");
}

TEST(SettingsMenuPlaceTest, BelowTheGearWithinTheSheetWhenItFitsAndAlwaysWithinTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    // The height of 150 plays no part in the expected results, and y stays as given. For x, 1318 +
    // 200 = 1518 passes the sheet's edge at 1362, so the menu moves to 1362 - 200 = 1162. With a
    // width of 500 and an edge at 300 that would give -200, off the screen, so the sheet is
    // ignored and 100 stays. A menu of 2400 fits nowhere on 1920 and starts at the screen's left
    // edge.
    const struct {
        const char* what;
        QPoint below;
        int width;
        int sheetRight;
        QRect screen;
        QPoint expected;
    } cases[] = {
        {"fits below the gear", {1000, 27}, 200, 1362, screen, {1000, 27}},
        {"moved left to the sheet's edge", {1318, 27}, 200, 1362, screen, {1162, 27}},
        {"the sheet past the screen: the screen's edge", {1800, 27}, 200, 2000, screen, {1720, 27}},
        {"wider than the room left of the sheet: only the screen's edge", {100, 27}, 500, 300, screen, {100, 27}},
        {"a second screen right of the first", {3238, 27}, 200, 3282, QRect(1920, 0, 1920, 1080), {3082, 27}},
        {"wider than the screen: its left edge", {1318, 27}, 2400, 1362, screen, {0, 27}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NativeSettingsMenu::place(c.below, QSize(c.width, 150), c.sheetRight, c.screen), c.expected);
    }
}

TEST_F(SettingsMenuTest, TogglesWriteTheModelAndItsSettings)
{
    // trigger acts like a click: it flips the checkable action and emits its signal, which has to
    // carry the new state to the model.
    item("Ringlicht")->trigger();
    EXPECT_TRUE(model->ringLightOn());
    item("Musik in der Notch anzeigen")->trigger();
    EXPECT_FALSE(model->liveActivityEnabled());
    EXPECT_EQ(userSettings.stored["liveActivity"], "false");
    item("Haptisches Feedback")->trigger();
    EXPECT_FALSE(model->hapticsEnabled());
    EXPECT_EQ(userSettings.stored["haptics"], "false");
    // Freshly read on the next opening.
    EXPECT_FALSE(item("Musik in der Notch anzeigen")->isChecked());
    EXPECT_TRUE(item("Ringlicht")->isChecked());
}

TEST_F(SettingsMenuTest, LaunchAtLoginFollowsTheService)
{
    item("Beim Anmelden öffnen")->trigger();
    EXPECT_EQ(loginItems.current, LoginItemStatus::Enabled);
    EXPECT_TRUE(item("Beim Anmelden öffnen")->isChecked());

    // Refused: the next opening shows what the service reports.
    loginItems.refuses = true;
    // The trigger unchecks the action by itself. As the service refuses, its status stays Enabled,
    // and the next prepare has to set the tick again. The call count shows that the service was
    // really asked.
    item("Beim Anmelden öffnen")->trigger();
    EXPECT_EQ(loginItems.unregisterCalls, 1);
    EXPECT_TRUE(item("Beim Anmelden öffnen")->isChecked());

    // A change made elsewhere shows on the next opening.
    loginItems.current = LoginItemStatus::RequiresApproval;
    // Waiting for approval doesn't count as on; of the states tried here only Enabled gives a
    // tick.
    EXPECT_FALSE(item("Beim Anmelden öffnen")->isChecked());
}

TEST_F(SettingsMenuTest, WithoutALoginItemServiceTheToggleIsDisabled)
{
    delete root;
    root = createNotchRootView(engine, {model, nowPlaying, nullptr, nullptr}, window->contentItem());
    // The old pointer went with the old root, and item() below uses settings. TearDown later
    // deletes the new root.
    settings = root->findChild<NativeSettingsMenu*>();
    QAction* launch = item("Beim Anmelden öffnen");
    ASSERT_NE(launch, nullptr);
    EXPECT_FALSE(launch->isEnabled());
    EXPECT_FALSE(launch->isChecked());
}

TEST_F(SettingsMenuTest, QuitEndsTheEventLoopTheNormalWay)
{
    // The program's stop sequence hangs off the application's normal end of its event loop.
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    QAction* quit = item("Nolta beenden");
    // Runs once exec has started its loop, because a quit requested before that would have no
    // effect.
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer guard;
    guard.setSingleShot(true);
    // If the quit item does nothing, the guard ends the loop after 5 seconds with code 1, so the
    // test fails on the exit code instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(aboutToQuit.count(), 1);
}

}  // namespace
