#include "Audio/AudioSpectrum.h"
#include "Audio/ClosedNotchPainter.h"
#include "Audio/LevelMeter.h"
#include "Audio/LevelMeterSource.h"
#include "Notch/Views.h"
#include "StyleValue.h"
#include "ViewFixture.h"
#include "support/FakeAudioCapture.h"
#include "support/LogCapture.h"

#include <QAccessible>
#include <QFont>
#include <QTemporaryFile>

#include <cmath>

// What Qt turns a point size into pixels with.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT int qt_defaultDpiY();
QT_END_NAMESPACE

using namespace nolta;
using namespace nolta::testing;

namespace {

// The root view closed with music playing, its meter reading a real spectrum fed by a fake capture.
struct LiveActivityViewTest : ViewFixture {
    LogCapture log;
    FakeAudioCapture capture;
    std::shared_ptr<AudioSpectrum> spectrum = AudioSpectrum::create({clock, queue, capture});
    QTemporaryFile relayScript;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;

    void SetUp() override
    {
        ViewFixture::SetUp();
        // A relay the fake launcher plays, so covers arrive the way they do in the program.
        ASSERT_TRUE(relayScript.open());
        nowPlaying = std::make_shared<NowPlaying>(nowPlayingPorts.platform(
            clock, queue, processes, imageCodec, {"/usr/bin/perl", relayScript.fileName().toStdString(), "relay"}));
        model = std::make_shared<NotchModel>(geometry, nowPlaying, userSettings);
        window = makeWindow((1920 - 884) / 2, 0, 884, 222);
        NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
        inputs.spectrum = spectrum;
        inputs.clock = &clock;
        root = createNotchRootView(engine, inputs, window->contentItem());
        ASSERT_NE(root, nullptr);
        nowPlaying->start();
        ASSERT_EQ(processes.children.size(), 1u);
    }

    void TearDown() override
    {
        spectrum->stop();
        delete root;
        window.reset();
        ViewFixture::TearDown();
    }

    void relay(const std::string& line) { processes.last().write(line + "\n"); }
    void play(bool playing = true)
    {
        relay(std::string(R"({"title":"Clair de lune","artist":"Debussy","playing":)") + (playing ? "true" : "false") + "}");
    }

    // Found through the item tree: a repeater's items are not the QObject children of their parent.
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
    QRectF frameInPlace(const char* name) const
    {
        QQuickItem* it = item(name);
        return it ? it->mapRectToItem(item("liveActivityPlace"), QRectF(0, 0, it->width(), it->height())) : QRectF();
    }
    std::array<double, 4> barScales() const
    {
        std::array<double, 4> scales{};
        for (int i = 0; i < 4; ++i) {
            QQuickItem* bar = item(("levelBar" + std::to_string(i)).c_str());
            scales[static_cast<std::size_t>(i)] = bar ? bar->property("barScale").toDouble() : -1;
        }
        return scales;
    }
    static std::array<double, 4> scalesOf(const std::array<float, 4>& levels)
    {
        std::array<double, 4> scales{};
        for (std::size_t i = 0; i < 4; ++i) {
            scales[i] = LevelMeter::barScale(levels[i]);
        }
        return scales;
    }

    // One display frame: the animation driver and the program's clock move together, and what the
    // capture's buffer posted to the main queue runs before the frame.
    void frames(double seconds, const std::vector<float>* sound = nullptr)
    {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
            clock.advance(1.0 / 60);
            if (sound) {
                capture.deliver(*sound);
            }
            queue.runPending();
            animations.advance(1.0 / 60);
        }
        QCoreApplication::processEvents();
    }
};

std::vector<float> loudStereo()
{
    std::vector<float> samples(2 * 4096);
    std::uint32_t seed = 7;
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return samples;
}

TEST_F(LiveActivityViewTest, CoverOrNoteLeftOfTheNotchBarsRightOfItAndOneAccessibleName)
{
    play();
    settle(root);
    // The place is the widened closed notch; tile and meter as high as the notch leaves them, the tile at the
    // leading end, the meter at the trailing end, the notch itself clear between them.
    const QSizeF notch(model->geometry().notchSize.width, model->geometry().notchSize.height);
    const double place = model->closedSize().width;
    const double side = notch.height() - styleValue(engine, "LiveActivityStyle.sideInset");
    const double top = (notch.height() - side) / 2;
    const double meter = styleValue(engine, "LiveActivityStyle.meterWidth");
    const double leading = styleValue(engine, "LiveActivityStyle.tileLeadingPadding");
    EXPECT_EQ(frameInPlace("artworkTile"), QRectF(leading, top, side, side));
    EXPECT_EQ(frameInPlace("levelMeter"),
              QRectF(place - styleValue(engine, "LiveActivityStyle.meterTrailingPadding") - meter, top, meter, side));
    EXPECT_GE(frameInPlace("notchSpacer").width(), notch.width());
    EXPECT_LE(frameInPlace("notchSpacer").left(), (place - notch.width()) / 2);
    EXPECT_GE(frameInPlace("notchSpacer").right(), (place + notch.width()) / 2);

    // No cover: the note in the accent colour (white until a cover brings one).
    QQuickItem* note = item("noteSymbol");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_FALSE(item("artwork")->isVisible());

    QObject* view = item("artworkTile")->parentItem();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Läuft: Clair de lune"));
    const QImage withNote = window->grabWindow();
    keep(withNote, "live-activity-note");

    // A cover: wider than high, so it fills the tile cropped at its sides; red left half, green right half.
    Image picture{40, 20, std::vector<std::uint8_t>(40 * 20 * 4)};
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = &picture.rgba[static_cast<std::size_t>((y * 40 + x) * 4)];
            p[0] = x < 20 ? 230 : 0;
            p[1] = x < 20 ? 0 : 200;
            p[3] = 255;
        }
    }
    imageCodec.fixedImage = std::make_shared<const Image>(picture);
    imageCodec.signature = "";
    relay(R"({"title":"Clair de lune","artist":"Debussy","playing":true,"artwork":"iVBORw=="})");
    nowPlayingPorts.covers.runAll();  // the decode, then its hand-over to the main thread
    queue.runPending();
    ASSERT_TRUE(nowPlaying->artwork());
    ASSERT_TRUE(waitFor([&] { return item("artwork")->isVisible(); }));
    EXPECT_FALSE(note->isVisible());
    const QImage withCover = window->grabWindow();
    keep(withCover, "live-activity-cover");
    // The tile in window pixels. Its middle row: red, then green.
    const QPoint tile = item("artworkTile")->mapToScene({0, 0}).toPoint();
    const int middle = tile.y() + static_cast<int>(side / 2);
    EXPECT_GT(qRed(withCover.pixel(tile.x() + 4, middle)), 180);
    EXPECT_GT(qGreen(withCover.pixel(tile.x() + static_cast<int>(side) - 5, middle)), 150);
    // Rounded: the very corner shows the black notch, not the cover.
    EXPECT_LT(qRed(withCover.pixel(tile)) + qGreen(withCover.pixel(tile)), 80);
}

// The band labels are drawn at their size of 5.5, not at a whole pixel size next to it, bold, in the bars'
// colour at their opacity.
TEST_F(LiveActivityViewTest, BandLabelsAtTheirFractionalSize)
{
    play();
    settle(root);
    const double size = styleValue(engine, "LiveActivityStyle.labelSize");
    ASSERT_NE(size, std::round(size));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QQuickItem* label = item(("levelLabel" + std::to_string(i)).c_str());
        ASSERT_NE(label, nullptr);
        const QFont font = label->property("font").value<QFont>();
        const double drawn = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * qt_defaultDpiY() / 72;
        EXPECT_NEAR(drawn, size, 1e-9);
        EXPECT_TRUE(font.bold());
        EXPECT_EQ(label->property("text").toString(), QString(QChar("SBMH"[i])));
        EXPECT_DOUBLE_EQ(label->opacity(), styleValue(engine, "LiveActivityStyle.labelOpacity"));
        EXPECT_EQ(label->property("color").value<QColor>(), QColor(Qt::white));
    }
}

TEST_F(LiveActivityViewTest, BarsFollowTheMeasuredLevelsElseTheIdlePattern)
{
    play();
    settle(root);
    spectrum->start();
    queue.runPending();

    // Nothing measured yet: the idle pattern at the clock's time.
    frames(0.1);
    EXPECT_EQ(barScales(), scalesOf(LevelMeter::idleLevels(clock.now())));
    const auto idle = barScales();
    frames(0.1);
    EXPECT_NE(barScales(), idle);  // it moves

    // Sound: the bars show the snapshot's levels as each analysis publishes them, and no timeline asks
    // the window for frames in between.
    auto timeline = root->findChild<QObject*>(QStringLiteral("meterTimeline"));
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->property("running").toBool());
    const auto sound = loudStereo();
    frames(0.5, &sound);
    EXPECT_EQ(barScales(), scalesOf(spectrum->snapshot().levels));
    EXPECT_GT(barScales()[0], 0.5);
    EXPECT_FALSE(timeline->property("running").toBool());
    capture.deliver(sound);
    queue.runPending();
    EXPECT_EQ(barScales(), scalesOf(spectrum->snapshot().levels));
    keep(window->grabWindow(), "live-activity-levels");

    // Silence from the tap: real levels for 1.5 s after the last sound, then the idle pattern again.
    const std::vector<float> silence(2 * 4096, 0.0f);
    frames(1.4, &silence);
    EXPECT_EQ(barScales(), scalesOf(spectrum->snapshot().levels));
    frames(0.2, &silence);
    EXPECT_EQ(barScales(), scalesOf(LevelMeter::idleLevels(clock.now())));
    EXPECT_TRUE(timeline->property("running").toBool());

    // Sound again, then nothing at all from the tap: the levels still give way to the idle pattern.
    frames(0.1, &sound);
    EXPECT_FALSE(timeline->property("running").toBool());
    clock.advance(LevelMeter::signalRecency);
    ASSERT_TRUE(waitFor([&] { return timeline->property("running").toBool(); }, 3000));
    frames(0.1);
    EXPECT_EQ(barScales(), scalesOf(LevelMeter::idleLevels(clock.now())));
}

TEST_F(LiveActivityViewTest, MeterHasNoTimelineWhilePausedOrOpen)
{
    play();
    settle(root);
    auto timeline = root->findChild<QObject*>(QStringLiteral("meterTimeline"));
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->property("running").toBool());
    frames(0.2);
    EXPECT_TRUE(animations.isRunning());

    // Paused: flat bars at once, and once the live activity has faded out nothing asks for frames.
    play(false);
    EXPECT_FALSE(timeline->property("running").toBool());
    EXPECT_EQ(barScales(), scalesOf({}));
    settle(root);
    frames(0.1);
    EXPECT_FALSE(animations.isRunning());

    // Opened while music plays: the meter stops too.
    play();
    settle(root);
    EXPECT_TRUE(timeline->property("running").toBool());
    model->setIsOpen(true);
    EXPECT_FALSE(timeline->property("running").toBool());
    const auto frozen = barScales();
    settle(root);
    frames(0.1);
    EXPECT_FALSE(animations.isRunning());
    EXPECT_EQ(barScales(), frozen);
    model->setIsOpen(false);
    EXPECT_TRUE(timeline->property("running").toBool());
}

TEST_F(LiveActivityViewTest, ACoversTintFadesInOverFourTenthsOfASecondAndWhiteReturnsAtOnce)
{
    play();
    settle(root);
    QQuickItem* meter = item("levelMeter");
    ASSERT_NE(meter, nullptr);
    const auto tint = [&] { return meter->property("color").value<QColor>(); };
    EXPECT_EQ(tint(), QColor(Qt::white));

    // A plain blue cover: its accent is a light blue.
    Image picture{8, 8, std::vector<std::uint8_t>(8 * 8 * 4)};
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i + 2] = 220;
        picture.rgba[i + 3] = 255;
    }
    imageCodec.fixedImage = std::make_shared<const Image>(picture);
    imageCodec.signature = "";
    relay(R"({"title":"Clair de lune","artist":"Debussy","playing":true,"artwork":"iVBORw=="})");
    nowPlayingPorts.covers.runAll();
    queue.runPending();
    const Color accent = nowPlaying->accent();
    ASSERT_LT(accent.red, 0.9);
    EXPECT_EQ(tint(), QColor(Qt::white));  // the change has not begun to show

    // Halfway through the 0.4 s ease in and out it is halfway between; after it, the accent.
    frames(0.2);
    const double middle = (1 + accent.red) / 2;
    EXPECT_LT(tint().redF(), 1 - 0.05);
    EXPECT_GT(tint().redF(), accent.red + 0.05);
    EXPECT_NEAR(tint().redF(), middle, 0.1);
    frames(0.25);
    EXPECT_NEAR(tint().redF(), accent.red, 0.005);
    EXPECT_NEAR(tint().greenF(), accent.green, 0.005);
    EXPECT_NEAR(tint().blueF(), accent.blue, 0.005);

    // The next track brings no cover and the search finds none: no artwork and white, without a fade.
    relay(R"({"title":"Arabesque","artist":"Debussy","playing":true})");
    clock.advance(0.9);
    queue.runPending();
    ASSERT_TRUE(waitFor([&] {  // the search runs on a thread of its own
        queue.runPending();
        nowPlayingPorts.covers.runAll();
        return !nowPlaying->artwork();
    }));
    ASSERT_EQ(nowPlaying->artwork(), nullptr);
    ASSERT_EQ(nowPlaying->accent(), Color::white());
    EXPECT_EQ(tint(), QColor(Qt::white));
}

}  // namespace

// At rest the closed notch's bars are painted in a small raster window over the scene, which renders no frame
// for them; they look as the scene draws them, and a repaint comes only with a changed pixel height.
TEST_F(LiveActivityViewTest, BarsAtRestArePaintedWithoutTheSceneAndLookAsItDrawsThem)
{
    auto* levels = root->property("levelMeter").value<LevelMeterSource*>();
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(ClosedNotchPainter::canPaint(*window));
    auto* painter = new ClosedNotchPainter(*root, *levels);  // the root view's
    EXPECT_FALSE(painter->painting());  // nothing plays: nothing to paint
    play();
    settle(root);
    ASSERT_TRUE(painter->painting());
    ASSERT_TRUE(waitFor([&] { return painter->repaints() > 0; }));
    auto timeline = root->findChild<QObject*>(QStringLiteral("meterTimeline"));
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->property("running").toBool());  // the idle pattern moves the painted bars alone

    const auto sound = loudStereo();
    for (int round = 0; round < 3; ++round) {
        frames(0.3, &sound);
        const auto frozen = barScales();
        capture.deliver(sound);
        queue.runPending();
        EXPECT_EQ(barScales(), frozen);  // the scene's bars stand still meanwhile
        // A change within 1/60 s of the last repaint waits for its turn.
        clock.advance(1.0 / 60);
        waitFor([] { return false; }, 40);
        // The same levels again: no pixel changes, no repaint.
        const int before = painter->repaints();
        levels->levelsChanged();
        QCoreApplication::processEvents();
        EXPECT_EQ(painter->repaints(), before);

        // Opening hands the bars back to the scene with the levels painted last: the same pixels.
        const QImage painted = painter->picture();
        const QRect frame = painter->frame().toAlignedRect();
        model->setIsOpen(true);
        EXPECT_FALSE(painter->painting());
        const QImage scene = window->grabWindow().copy(QRect(frame.topLeft() * window->devicePixelRatio(),
                                                             frame.size() * window->devicePixelRatio()));
        ASSERT_EQ(scene.size(), painted.size());
        // The two rasterisers cover an edge pixel a little apart, so each pixel may differ by a part of it, but
        // each bar's ink (white pixels' worth) comes to the same within one and a half pixels: the rounded ends.
        int worst = 0;
        std::vector<double> ink(std::size_t(scene.width()), 0.0);
        for (int y = 0; y < scene.height(); ++y) {
            for (int x = 0; x < scene.width(); ++x) {
                const QRgb a = scene.pixel(x, y);
                const QRgb b = painted.pixel(x, y);
                EXPECT_EQ(qAlpha(a), 255);
                EXPECT_EQ(qAlpha(b), 255);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                ink[std::size_t(x)] += (qGray(a) - qGray(b)) / 255.0;
            }
        }
        EXPECT_LE(worst, 96) << round;
        for (std::size_t i = 0; i < 4; ++i) {
            const QRectF bar = item(("levelBar" + std::to_string(i)).c_str())->mapRectToScene(QRectF(0, 0, 3, 1));
            double difference = 0;
            for (int x = int(bar.x() - frame.x() - 1) * int(window->devicePixelRatio());
                 x <= int(bar.x() - frame.x() + 4) * int(window->devicePixelRatio()); ++x) {
                difference += x >= 0 && x < int(ink.size()) ? ink[std::size_t(x)] : 0;
            }
            EXPECT_LE(std::abs(difference), 1.5) << round << " bar " << i;
        }
        if (round == 0) {
            keep(painted, "live-activity-painted-bars");
            keep(scene, "live-activity-scene-bars");
        }
        model->setIsOpen(false);
        settle(root);
        EXPECT_TRUE(painter->painting());
    }
}
