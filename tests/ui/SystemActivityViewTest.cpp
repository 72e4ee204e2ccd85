#include "Audio/ClosedNotchPainter.h"
#include "Notch/NativeSettingsMenu.h"
#include "Notch/Views.h"
#include "System/SystemActivityPainter.h"
#include "System/SystemDisplay.h"
#include "System/SystemDisplayFacade.h"
#include "ViewFixture.h"
#include "support/FakeSystemMonitors.h"
#include "support/LogCapture.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>

using namespace nolta;
using namespace nolta::testing;

namespace {

// The root view closed, with a system display whose monitors the test drives.
struct SystemActivityViewTest : ViewFixture {
    LogCapture log;
    FakeVolumeMonitor volume;
    FakeBacklightMonitor backlight;
    FakePowerMonitor power;
    std::shared_ptr<SystemDisplay> display = SystemDisplay::create({queue, userSettings, &volume, &backlight, &power});
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    SystemDisplayFacade* facade = nullptr;

    void SetUp() override
    {
        ViewFixture::SetUp();
        model->setSystemDisplay(display);
        display->start();
        window = makeWindow((1920 - 884) / 2, 0, 884, 222);
        NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
        inputs.systemDisplay = display;
        root = createNotchRootView(engine, inputs, window->contentItem());
        ASSERT_NE(root, nullptr);
        facade = root->property("systemDisplay").value<SystemDisplayFacade*>();
        ASSERT_NE(facade, nullptr);
        volume.handlers.onVolume({0.3, false});  // where it starts: nothing shows
        queue.runPending();
        settle(root);
    }

    void TearDown() override
    {
        display->stop();
        delete root;
        window.reset();
        ViewFixture::TearDown();
    }

    void setVolume(double level, bool muted = false)
    {
        volume.handlers.onVolume({level, muted});
        queue.runPending();
        QCoreApplication::processEvents();
    }

    static QQuickItem* itemIn(QQuickItem* parent, const QString& name)
    {
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == name) {
                return child;
            }
            if (QQuickItem* found = itemIn(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    QQuickItem* item(const char* name) const { return itemIn(root, QLatin1String(name)); }
};

// At rest a system activity is painted in a raster window over the scene: a volume dragged changes the
// painted pixels only, the scene's copy stays, a value that changes no pixel repaints nothing; handed back to
// the scene, it draws the same picture.
TEST_F(SystemActivityViewTest, AtRestItIsPaintedWithoutTheSceneAndLooksAsItDrawsIt)
{
    ASSERT_TRUE(ClosedNotchPainter::canPaint(*window));
    auto* painter = new SystemActivityPainter(*root, *facade);  // the root view's
    EXPECT_FALSE(painter->painting());
    for (int round = 0; round < 3; ++round) {
        setVolume(0.4 + 0.1 * round);
        settle(root);
        ASSERT_TRUE(painter->painting()) << round;
        ASSERT_TRUE(waitFor([&] { return painter->repaints() > 0; }));
        const double sceneFill = facade->barFill();

        const int before = painter->repaints();
        setVolume(0.75);
        EXPECT_EQ(facade->barFill(), sceneFill);  // the scene stands still meanwhile
        EXPECT_GT(painter->repaints(), before);
        const int after = painter->repaints();
        const qint64 drawn = painter->picture().cacheKey();
        setVolume(0.7501);  // the same pixels: not even drawn again
        EXPECT_EQ(painter->repaints(), after);
        EXPECT_EQ(painter->picture().cacheKey(), drawn);
        setVolume(0.75, true);  // muted: another symbol and an empty bar
        EXPECT_GT(painter->repaints(), after);

        // Opening hands it back with the latest values: the scene shows what was painted.
        const QImage painted = painter->picture();
        const QRect frame = painter->frame().toAlignedRect();
        model->setIsOpen(true);
        display->setNotchOpen(true);
        EXPECT_FALSE(painter->painting());
        EXPECT_EQ(facade->symbol(), QStringLiteral("speaker.slash.fill"));
        const QImage scene = window->grabWindow().copy(QRect(frame.topLeft() * window->devicePixelRatio(),
                                                             frame.size() * window->devicePixelRatio()));
        ASSERT_EQ(scene.size(), painted.size());
        // The rasterisers cover an antialiased edge pixel a little apart; the symbol's pixels are the same image.
        int worst = 0;
        int differing = 0;
        for (int y = 0; y < scene.height(); ++y) {
            for (int x = 0; x < scene.width(); ++x) {
                const QRgb a = scene.pixel(x, y);
                const QRgb b = painted.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                differing += d > 24;
            }
        }
        EXPECT_LE(worst, 96) << round;
        EXPECT_LE(differing, 8) << round;
        if (round == 0) {
            keep(painted, "system-activity-painted");
            keep(scene, "system-activity-scene");
        }
        display->setNotchOpen(false);
        model->setIsOpen(false);
        settle(root);
        setVolume(0.3);  // unmuted, for the next round
        queue.advance(SystemDisplay::shownFor);
        settle(root);
        EXPECT_FALSE(painter->painting());
    }
}

// Each kind shows its own view with its symbol and is announced with its name; the bar is filled to the level.
TEST_F(SystemActivityViewTest, EachKindShowsItsViewAndName)
{
    setVolume(0.4);
    settle(root);
    ASSERT_TRUE(item("volumeActivity")->isVisible());
    EXPECT_FALSE(item("powerActivity")->isVisible());
    QQuickItem* fill = itemIn(item("volumeActivity"), QStringLiteral("levelFill"));
    QQuickItem* bar = itemIn(item("volumeActivity"), QStringLiteral("levelBar"));
    EXPECT_NEAR(fill->width(), bar->width() * 0.4, 1);
    EXPECT_EQ(itemIn(item("volumeActivity"), QStringLiteral("symbol"))->property("source").toString(),
              QStringLiteral("image://symbol/speaker.wave.2.fill/ffffffff"));
    QQuickItem* view = item("systemActivityPlace")->childItems().value(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), QStringLiteral("Lautstärke 40 %"));

    power.handlers.onPower({false, 64});
    power.handlers.onPower({true, 64});
    queue.runPending();
    settle(root);
    ASSERT_TRUE(item("powerActivity")->isVisible());
    EXPECT_FALSE(item("volumeActivity")->isVisible());
    EXPECT_TRUE(item("batteryBolt")->isVisible());
    EXPECT_EQ(item("percent")->property("text").toString(), QStringLiteral("64 %"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), QStringLiteral("Lädt, 64 %"));

    queue.advance(SystemDisplay::powerShownFor);
    settle(root);
    EXPECT_FALSE(item("systemActivityPlace")->isVisible());
    EXPECT_EQ(model->closedSize().width, 190);
}

// The settings menu switches each activity, on by default, after the live activity's toggle; off hides a
// showing one at once and stays off through the settings.
TEST_F(SystemActivityViewTest, TheSettingsMenuSwitchesEachActivity)
{
    auto* menu = root->findChild<NativeSettingsMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->prepare();
    ASSERT_NE(menu->menu(), nullptr);
    QStringList titles;
    for (QAction* action : menu->menu()->actions()) {
        titles.append(action->isSeparator() ? QString() : action->text());
    }
    const QStringList ours{QString::fromUtf8("Lautstärke zeigen"), QStringLiteral("Helligkeit zeigen"),
                           QStringLiteral("Strom zeigen")};
    const auto live = titles.indexOf(QStringLiteral("Musik in der Notch anzeigen"));
    ASSERT_GE(live, 0);
    EXPECT_EQ(titles.mid(live + 1, 3), ours);
    const char* keys[] = {"volumeActivity", "brightnessActivity", "powerActivity"};
    for (int i = 0; i < 3; ++i) {
        QAction* toggle = menu->menu()->actions().at(live + 1 + i);
        EXPECT_TRUE(toggle->isCheckable());
        EXPECT_TRUE(toggle->isChecked()) << keys[i];
    }

    setVolume(0.5);
    ASSERT_TRUE(display->activity());
    menu->menu()->actions().at(live + 1)->trigger();
    EXPECT_FALSE(display->activity());
    EXPECT_EQ(userSettings.stored.at("volumeActivity"), "false");
    setVolume(0.6);
    EXPECT_FALSE(display->activity());
    menu->prepare();
    EXPECT_FALSE(menu->menu()->actions().at(live + 1)->isChecked());
    EXPECT_TRUE(menu->menu()->actions().at(live + 2)->isChecked());
}

}  // namespace
