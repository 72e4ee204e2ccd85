/*
 * Drives the music place of the opened notch end to end: JSON lines describing a track go in, and
 * the resulting item frames, texts, accessible names, pixels and media commands are compared. The
 * fixture hangs a root view in a real window, sends it mouse events and steps its animations by
 * hand. Covers load off the main thread, so a test that checks one relays a track, opens the notch
 * and waits for the picture first. Values at rest may be read only after settling, since layout,
 * fades and springs are otherwise still moving.
 */
#include "Music/ScrubBar.h"
#include "Notch/Views.h"
#include "StyleValue.h"
#include "ViewFixture.h"
#include "base/Base64.h"
#include "base/Spring.h"
#include "support/FakeMediaCommands.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QQmlProperty>
#include <QTemporaryDir>

using namespace nolta;
using namespace nolta::testing;

namespace {

// A 600 × 600 cover: an orange left half and a blue right half.
ImagePtr twoColourCover(QColor left, QColor right)
{
    // Four bytes per pixel in RGBA order, row after row without padding. Pixel (300, 1), the first
    // of the right half in the second row, starts at byte (600 + 300) * 4 = 3600.
    Image image{600, 600, std::vector<std::uint8_t>(600 * 600 * 4)};
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 600; ++x) {
            const QColor c = x < 300 ? left : right;
            std::uint8_t* p = &image.rgba[(y * 600 + x) * 4];
            p[0] = std::uint8_t(c.red());
            p[1] = std::uint8_t(c.green());
            p[2] = std::uint8_t(c.blue());
            p[3] = 255;
        }
    }
    return std::make_shared<const Image>(std::move(image));
}

// A JSON member with a leading comma, to be appended after other members. The payload is only the
// start of a PNG signature plus the tail, so it holds no picture; the tail makes one track's
// artwork differ from another's, and the pixels come from the codec's fixed image.
std::string coverField(std::string_view tail)
{
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G'};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return R"(,"artwork":")" + Base64::encode(bytes) + "\"";
}

// The strings are pasted in unescaped, so they must hold no quotes or backslashes, and extra must
// begin with its own comma. The duration is fixed at 200 s: an elapsed time of 50 leaves 150 s,
// shown as 2:30. The pid 4242 is the one the tests expect in commands and activations.
std::string track(std::string title, std::string artist, double elapsed, bool playing, std::string extra = "")
{
    return R"({"title":")" + title + R"(","artist":")" + artist + R"(","album":"Bookends","duration":200,)"
           R"("elapsed":)" + std::to_string(elapsed) + R"(,"playing":)" + (playing ? "1" : "0") +
           R"(,"rate":1,"pid":4242)" + extra + "}";
}

// Declared members are handed to the view as pointers, so the view has to be destroyed before the
// fixture's members are.
struct MusicViewTest : ViewFixture {
    FakeMediaCommands& commands = nowPlayingPorts.commands;  // what the views send
    FakeMusicApplicationLauncher musicApplication;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    // The two colours lie much further apart than the tolerance of near(), so a sample cannot
    // match both halves.
    const QColor orange{0xE0, 0x70, 0x20};
    const QColor blue{0x20, 0x50, 0xD0};

    double nh() const { return model->geometry().notchSize.height; }
    // Evaluates a whole QML expression, so sums of style constants work too. Expected sizes follow
    // the style this way instead of repeating its numbers.
    double style(const char* expression) { return styleValue(engine, expression); }

    void SetUp() override
    {
        ViewFixture::SetUp();
        // Starts each test with an empty record, so that counts and last entries come from the
        // test's own actions.
        commands.clear();
        // Centred on a 1920 wide screen, which puts the left edge at x = 518.
        window = makeWindow((1920 - 884) / 2, 0, 884, static_cast<int>(nh() + 190));
        NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
        inputs.applications = &nowPlayingPorts.applications;
        inputs.musicApplication = &musicApplication;
        root = createNotchRootView(engine, inputs, window->contentItem());
        // A failure here ends SetUp and skips the test body, but TearDown still runs; deleting the
        // null root is then harmless.
        ASSERT_NE(root, nullptr);
        // Has to be in place before a test relays its first track with artwork.
        imageCodec.fixedImage = twoColourCover(orange, blue);
    }

    // Undoes SetUp in reverse: the view goes while its window and the base fixture's engine and
    // model still exist, then the window, then the base.
    void TearDown() override
    {
        delete root;
        window.reset();
        ViewFixture::TearDown();
    }

    void open()
    {
        model->setIsOpen(true);
        settle(root);
    }

    // Searches the whole tree on every call, because views are created and destroyed as the state
    // changes. Null means that no such item exists at the moment, which the tests use to tell the
    // music layout from the empty view.
    QQuickItem* item(const char* name) const { return root->findChild<QQuickItem*>(QLatin1String(name)); }
    QQuickItem* place() const { return item("musicPlace"); }
    // An item's frame in the music place's coordinates.
    QRectF frameOf(QQuickItem* it) const
    {
        // The mapping includes the scales and offsets of the item and its ancestors. A missing
        // item gives an empty rectangle, so a comparison fails instead of crashing.
        return it ? it->mapRectToItem(place(), QRectF(0, 0, it->width(), it->height())) : QRectF();
    }
    QRectF frameOf(const char* name) const { return frameOf(item(name)); }
    // A point of the music place in window pixels.
    QPointF atPlace(QPointF p) const { return place()->mapToScene(p); }

    QString text(const char* name) const { return QQmlProperty::read(item(name), "text").toString(); }
    // Reads the text of the descendant called "front". The named item must exist, as it is
    // dereferenced directly.
    QString frontText(const char* name) const
    {
        return QQmlProperty::read(item(name)->findChild<QQuickItem*>(QStringLiteral("front")), "text").toString();
    }

    QString accessibleName(const char* name) const
    {
        // Goes through Qt's accessibility interface, so it checks what a screen reader would be
        // told. An item without an interface yields an empty string.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item(name));
        return element ? element->text(QAccessible::Name) : QString();
    }

    // Takes the window coordinates and the buttons held after the event. A move carries no button
    // of its own, as Qt expects, while its default of a held left button makes it a drag. The
    // event is delivered synchronously, so its effects can be checked on the next line.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(type, at, window->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    }
    void click(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at);
        // On release no button is held any more, hence the explicit NoButton.
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    void clickItem(const char* name)
    {
        QQuickItem* it = item(name);
        // Ends only this helper; the calling test goes on after the failure.
        ASSERT_NE(it, nullptr) << name;
        click(it->mapToScene({it->width() / 2, it->height() / 2}));
    }

    // Waits for the cover's picture to load (covers load off the main thread) and for the fades to end.
    void waitForCover()
    {
        EXPECT_TRUE(waitFor([&] {
            // Looked up anew on each poll, since the view may not exist yet. A negative front
            // counts as not loaded.
            QQuickItem* view = item("artworkView");
            return view && view->property("front").toInt() >= 0;
        })) << "the cover did not load";
        settle(root);
    }

    QImage frame()
    {
        // Lets queued updates reach the items before the picture is taken.
        QCoreApplication::processEvents();
        return window->grabWindow();
    }
    QColor pixelAt(const QImage& image, QPointF placePoint) const
    {
        // The grabbed image is in device pixels while items use logical ones. At a ratio of 2,
        // window point (10, 10) is pixel (20, 20).
        const QPointF p = atPlace(placePoint) * window->devicePixelRatio();
        return image.pixelColor(int(p.x()), int(p.y()));
    }
    static bool near(QColor a, QColor b, int tolerance = 12)
    {
        // Compares each channel on its own, leaving room for small shifts from scaling and
        // blending.
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
};

TEST_F(MusicViewTest, MusicLayoutShowsCoverBadgeTitleTimesAndControlsWhereThePanelPutsThem)
{
    // Deletes its folder when it goes out of scope, so it has to outlive every use of the icon
    // file.
    QTemporaryDir icons;
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(QColor(0x20, 0xC0, 0x40));
    const QString iconFile = icons.filePath("player.png");
    ASSERT_TRUE(icon.save(iconFile));
    // Registered under the pid that track() writes; this number is what ties the track to its
    // application, its badge and the click on the cover.
    nowPlayingPorts.applications.set(4242, {"mpv", iconFile.toStdString()});

    relayLine(track("The Boxer", "Simon & Garfunkel", 50, true, coverField("one")));
    open();
    waitForCover();
    ASSERT_NE(item("musicLayout"), nullptr);
    EXPECT_EQ(item("emptyMusicView"), nullptr);

    // The cover, centred in the row; the column right of it, filling the rest of the place.
    const double cover = style("MusicStyle.artworkSize");
    const QRectF coverFrame(0, (place()->height() - cover) / 2, cover, cover);
    const double columnLeft = cover + style("MusicStyle.rowSpacing");
    const double columnWidth = place()->width() - columnLeft;
    EXPECT_EQ(frameOf("artworkView"), coverFrame);
    EXPECT_EQ(frameOf("titleText").left(), columnLeft);
    EXPECT_EQ(frameOf("titleText").width(), columnWidth);
    EXPECT_EQ(frameOf("scrubBar").width(), columnWidth);
    // The vertical checks fix only the order and the minimum gaps, not exact positions.
    EXPECT_GE(frameOf("titleText").top(), style("MusicStyle.columnMargin"));
    EXPECT_LE(frameOf("transportControls").bottom(), place()->height());
    EXPECT_GE(frameOf("scrubBar").top() - frameOf("subtitleText").bottom(), style("MusicStyle.titleGap"));
    EXPECT_GE(frameOf("transportControls").top() - frameOf("scrubBar").bottom(), style("MusicStyle.scrubGap"));
    // Three buttons, the play/pause button between the skip buttons, centred in the column.
    const double skip = style("MusicStyle.skipDiameter");
    const double play = style("MusicStyle.playDiameter");
    const double spacing = style("MusicStyle.controlSpacing");
    EXPECT_EQ(frameOf("previousButton").size(), QSizeF(skip, skip));
    EXPECT_EQ(frameOf("playPauseButton").size(), QSizeF(play, play));
    EXPECT_EQ(frameOf("nextButton").size(), QSizeF(skip, skip));
    // The row is two skip buttons, the play button and two gaps wide; half of what the column has
    // left lies before it.
    EXPECT_EQ(frameOf("previousButton").left(), columnLeft + (columnWidth - (2 * skip + play + 2 * spacing)) / 2);
    EXPECT_EQ(frameOf("playPauseButton").left(), frameOf("previousButton").right() + spacing);
    EXPECT_EQ(frameOf("playPauseButton").center().y(), frameOf("previousButton").center().y());
    // The badge overhangs the cover's bottom-right corner.
    const double badge = style("MusicStyle.badgeSize");
    const double overhang = style("MusicStyle.badgeOverhang");
    // The badge's right and bottom edges end up one overhang beyond those of the cover.
    EXPECT_EQ(frameOf("badge"), QRectF(coverFrame.right() - badge + overhang, coverFrame.bottom() - badge + overhang,
                                       badge, badge));
    EXPECT_TRUE(item("badgeShown")->isVisible());

    EXPECT_EQ(frontText("titleText"), "The Boxer");
    EXPECT_EQ(frontText("subtitleText"), "Simon & Garfunkel");
    EXPECT_EQ(QQmlProperty::read(item("elapsedText"), "text").toString(), "0:50");
    // 200 s less the 50 s elapsed is 150 s.
    EXPECT_EQ(QQmlProperty::read(item("remainingText"), "text").toString(), "-2:30");
    EXPECT_EQ(accessibleName("playPauseButton"), "Pause");
    // Accessible names are the German interface texts, compared literally.
    EXPECT_EQ(accessibleName("artworkView"), "Cover, Player öffnen");
    EXPECT_EQ(accessibleName("scrubBar"), "Wiedergabeposition");

    // What a person sees: the cover's two halves, rounded corners, the badge's green.
    const QImage shot = frame();
    keep(shot, "music");
    // At 0.2 of the width the sample falls on source column 120, below 300 and so orange; at 0.8
    // it falls on column 480, which is blue. The right sample sits a quarter of the way down to
    // stay clear of the badge in the bottom corner.
    const QPointF leftHalf(coverFrame.left() + 0.2 * cover, coverFrame.center().y());
    const QPointF rightHalf(coverFrame.left() + 0.8 * cover, coverFrame.top() + 0.25 * cover);
    EXPECT_TRUE(near(pixelAt(shot, leftHalf), orange)) << pixelAt(shot, leftHalf).name().toStdString();
    EXPECT_TRUE(near(pixelAt(shot, rightHalf), blue)) << pixelAt(shot, rightHalf).name().toStdString();
    EXPECT_FALSE(near(pixelAt(shot, coverFrame.topLeft() + QPointF(1, 1)), orange)) << "the corner is not rounded";
    EXPECT_TRUE(near(pixelAt(shot, frameOf("badge").center()), QColor(0x20, 0xC0, 0x40)));

    // Clicking the cover brings the player to the front.
    clickItem("artworkView");
    EXPECT_EQ(nowPlayingPorts.applications.activated, std::vector<std::int32_t>{4242});

    // Without an application for the pid: no badge, and a click does nothing.
    nowPlayingPorts.applications.remove(4242);
    // Gives the view a chance to react to the removal before the badge is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(item("badgeShown")->isVisible());
    clickItem("artworkView");
    EXPECT_EQ(nowPlayingPorts.applications.activated.size(), 1u);
}

TEST_F(MusicViewTest, PausedCoverShrinksWithItsSpringAndPlayPauseSwapsSymbolAndLabel)
{
    relayLine(track("The Boxer", "", 50, false, coverField("one")));
    open();
    waitForCover();
    QQuickItem* face = item("artworkFace");
    const double paused = style("MusicStyle.pausedScale");
    EXPECT_DOUBLE_EQ(face->scale(), paused);
    EXPECT_EQ(frontText("subtitleText"), "Bookends");  // no artist: the album
    EXPECT_EQ(accessibleName("playPauseButton"), "Wiedergabe");
    keep(frame(), "paused");

    clickItem("playPauseButton");
    // The state flips on the click itself, with no relayed line to confirm it.
    EXPECT_TRUE(nowPlaying->isPlaying());
    EXPECT_EQ(commands.sent(), (std::vector<FakeMediaCommands::Sent>{{MediaCommand::TogglePlayPause, 4242}}));
    EXPECT_EQ(accessibleName("playPauseButton"), "Pause");
    // Built from the same style constants as the animation, so the test predicts the scale of
    // every frame.
    const Spring spring(style("MusicStyle.playingResponse"), style("MusicStyle.playingDamping"));
    double maximum = 0;
    for (int i = 1; i <= 25; ++i) {
        animations.advance(0.016);
        // The spring runs from 0 to 1 starting at rest, and its value is mapped onto the range
        // from the paused scale to 1. The expectation is computed from the total time i * 0.016,
        // so errors that build up over the steps would show.
        ASSERT_NEAR(face->scale(), paused + (1 - paused) * spring.advanced({0, 0}, 1, i * 0.016).value, 1e-6) << i;
        maximum = std::max(maximum, face->scale());
    }
    EXPECT_GT(maximum, 1.0) << "a slight overshoot";
    settle(root);
    EXPECT_DOUBLE_EQ(face->scale(), 1.0);
    // The play symbol has given way to the pause symbol.
    const auto shown = [&] {
        QStringList names;
        for (QQuickItem* symbol : item("playPauseButton")->findChildren<QQuickItem*>()) {
            if (symbol->isVisible() && symbol->property("name").isValid() && symbol->property("sourceSize").isValid()) {
                names << QStringLiteral("%1@%2").arg(symbol->property("name").toString()).arg(symbol->scale());
            }
        }
        return names.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(shown(), "pause.fill@1");
    clickItem("playPauseButton");
    settle(root);
    EXPECT_EQ(shown(), "play.fill@1");
    keep(frame(), "paused-again");
    // Third click: the track plays again before the skip buttons are tried.
    clickItem("playPauseButton");
    settle(root);

    // Skipping sends its command and bounces the symbol down and back.
    QQuickItem* symbol = item("nextSymbol");
    // Taken while settled, as the reference for the bounce. y grows downwards, so a larger value
    // means the symbol has dipped.
    const double rest = symbol->y();
    clickItem("nextButton");
    // Looks only at the last command, because the earlier toggles are still in the record.
    EXPECT_EQ(commands.sent().back(), (FakeMediaCommands::Sent{MediaCommand::NextTrack, 4242}));
    animations.run(0.1, 0.016);
    EXPECT_GT(symbol->y(), rest + 1);
    settle(root);
    EXPECT_NEAR(symbol->y(), rest, 0.01);
    clickItem("previousButton");
    EXPECT_EQ(commands.sent().back(), (FakeMediaCommands::Sent{MediaCommand::PreviousTrack, 4242}));
}

TEST_F(MusicViewTest, NothingPlayingShowsThePlaceholderAndOpensTheMusicApplication)
{
    open();
    ASSERT_NE(item("emptyMusicView"), nullptr);
    EXPECT_EQ(item("musicLayout"), nullptr);
    const double square = style("MusicStyle.artworkSize");
    // The same frame that the cover has in the music layout, so the square stays put when one view
    // replaces the other.
    EXPECT_EQ(frameOf("emptyPlaceholder"), QRectF(0, (place()->height() - square) / 2, square, square));
    EXPECT_EQ(text("emptyHeading"), "Gerade läuft nichts");
    EXPECT_EQ(text("emptyHint"), "Spiel etwas ab – es erscheint hier.");
    EXPECT_EQ(frameOf("emptyHeading").left(), square + style("MusicStyle.rowSpacing"));
    EXPECT_EQ(frameOf("openMusicButton").top() - frameOf("emptyHint").bottom(),
              style("MusicStyle.emptySpacing + MusicStyle.emptyButtonGap"));
    EXPECT_EQ(frameOf("openMusicButton").height(), 22);
    const QImage shot = frame();
    keep(shot, "empty");
    // The placeholder square is a faint white on the black sheet.
    const QColor faint = pixelAt(shot, frameOf("emptyPlaceholder").topLeft() + QPointF(10, square / 2));
    // Between 11 and 29 of 255, which is white at roughly 4 to 11 % over black.
    EXPECT_GT(faint.red(), 10);
    EXPECT_LT(faint.red(), 30);

    clickItem("openMusicButton");
    EXPECT_EQ(musicApplication.opened, 1);

    // A track replaces the placeholder, and clearing the title brings it back.
    relayLine(track("Song", "Band", 0, true));
    EXPECT_NE(item("musicLayout"), nullptr);
    // Checks only that the placeholder exists again, without waiting for any transition to end.
    relayLine(R"({"empty":true})");
    EXPECT_NE(item("emptyMusicView"), nullptr);
}

TEST_F(MusicViewTest, ScrubBarSeeksWhereItIsClickedOrDraggedAndThickensWhileActive)
{
    // Paused at 0, so the position changes only through the seeks below.
    relayLine(track("Song", "Band", 0, false));
    open();
    QQuickItem* area = item("scrubBarArea");
    QQuickItem* fill = item("scrubFill");
    // Turns a fraction of the bar's width into a window point at half its height. Fractions above
    // 1 lie past the right end, which the drag below uses.
    const auto barPoint = [&](double fraction) {
        return area->mapToScene({fraction * area->width(), area->height() / 2});
    };
    // At 0 the fill is a dot as wide as the idle bar is thick.
    EXPECT_EQ(fill->width(), ScrubBar::idleBarHeight);
    EXPECT_EQ(fill->height(), ScrubBar::idleBarHeight);
    EXPECT_EQ(QQmlProperty::read(item("remainingText"), "text").toString(), "-3:20");

    // Hovered, the bar thickens to the active height without overshoot.
    mouse(QEvent::MouseMove, barPoint(0.5), Qt::NoButton);
    const Spring spring(style("MusicStyle.scrubResponse"), style("MusicStyle.scrubDamping"));
    const double idle = ScrubBar::idleBarHeight;
    const double active = ScrubBar::activeBarHeight;
    for (int i = 1; i <= 10; ++i) {
        animations.advance(0.016);
        ASSERT_NEAR(fill->height(), idle + (active - idle) * spring.advanced({0, 0}, 1, i * 0.016).value, 1e-3) << i;
        ASSERT_LE(fill->height(), active);
    }
    settle(root);
    EXPECT_EQ(fill->height(), active);

    // A click at 25 % of a 200 s track seeks to 50 s.
    click(barPoint(0.25));
    EXPECT_NEAR(nowPlaying->elapsed(clock.now()), 50, 1e-9);
    // The sent command is checked as well as the model, since the player has to hear of the seek
    // too.
    EXPECT_EQ(commands.seeks().back().seconds, 50);
    EXPECT_EQ(QQmlProperty::read(item("elapsedText"), "text").toString(), "0:50");

    // During a drag the labels follow the pointer; beyond the end it clamps to the whole track.
    mouse(QEvent::MouseButtonPress, barPoint(0.5));
    // The press alone already moves the label: half of 200 s is 100 s, or 1:40.
    EXPECT_EQ(QQmlProperty::read(item("elapsedText"), "text").toString(), "1:40");
    // 1.4 times 200 s would be 280 s; clamped to the track it is 200 s, or 3:20. The remaining
    // time keeps its minus sign at zero.
    mouse(QEvent::MouseMove, barPoint(1.4));
    EXPECT_EQ(QQmlProperty::read(item("elapsedText"), "text").toString(), "3:20");
    EXPECT_EQ(QQmlProperty::read(item("remainingText"), "text").toString(), "-0:00");
    EXPECT_EQ(fill->width(), area->width());
    // Released outside the bar, the drag still ends in a seek, to the clamped position.
    mouse(QEvent::MouseButtonRelease, barPoint(1.4), Qt::NoButton);
    EXPECT_EQ(commands.seeks().back().seconds, 200);

    // A stream without length: dimmed, and clicks do nothing.
    relayLine(R"({"title":"Radio","artist":"Band","duration":0,"playing":1})");
    EXPECT_DOUBLE_EQ(item("scrubBar")->opacity(), ScrubBar::disabledOpacity);
    // Earlier seeks are still recorded, so the count before the click is the baseline.
    const std::size_t seeks = commands.seeks().size();
    click(barPoint(0.5));
    EXPECT_EQ(commands.seeks().size(), seeks);
    EXPECT_EQ(QQmlProperty::read(item("remainingText"), "text").toString(), "-0:00");
}

TEST_F(MusicViewTest, PositionRunsFourTimesASecondOnlyWhileTheMusicLayoutIsOpen)
{
    relayLine(track("Song", "Band", 10, true));
    // Counts the live timeline objects: none may exist while the notch is closed, and only one
    // while it is open.
    const auto timelines = [&] { return root->findChildren<QObject*>(QStringLiteral("scrubTimeline")).size(); };
    EXPECT_EQ(timelines(), 0) << "a closed notch draws no position";
    open();
    EXPECT_EQ(timelines(), 1);
    EXPECT_EQ(QQmlProperty::read(item("elapsedText"), "text").toString(), "0:10");
    // The model's clock moves; the next tick of the 0.25 s timeline shows it.
    clock.advance(5);
    // Advancing the fake clock does not redraw anything by itself; the label follows on the next
    // tick, which arrives in real time and is therefore polled for. 10 s plus 5 s gives 0:15.
    EXPECT_TRUE(waitFor([&] { return QQmlProperty::read(item("elapsedText"), "text").toString() == "0:15"; }, 2000));
    model->setIsOpen(false);
    settle(root);
    // Objects released with deleteLater wait for a deferred delete event, which ordinary event
    // processing may leave queued. Without this flush the timeline could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(timelines(), 0);
}

TEST_F(MusicViewTest, ANewCoverFadesInOverTheOldOne)
{
    relayLine(track("One", "Band", 0, true, coverField("one")));
    open();
    waitForCover();
    // Two pictures take turns: the first cover lands in A and the next one loads into B. Both
    // pointers stay in use across the change of track.
    QQuickItem* a = item("pictureA");
    QQuickItem* b = item("pictureB");
    EXPECT_EQ(a->opacity(), 1);
    EXPECT_EQ(b->opacity(), 0);

    // The halves are swapped, so a sample on the left tells the new cover from the old. The new
    // image has to be set before the line that triggers its loading.
    imageCodec.fixedImage = twoColourCover(blue, orange);
    relayLine(track("Two", "Band", 0, true, coverField("two")));
    // Status 1 is Image.Ready. The fade is measured only from here, so loading time does not
    // matter.
    ASSERT_TRUE(waitFor([&] { return QQmlProperty::read(b, "status").toInt() == 1; })) << "the new cover did not load";
    animations.run(style("MusicStyle.artworkFade") / 2, 0.016);
    EXPECT_GT(b->opacity(), 0.2);
    EXPECT_LT(b->opacity(), 0.8);
    // The opacities are complementary throughout the cross-fade.
    EXPECT_NEAR(a->opacity() + b->opacity(), 1, 1e-9);
    settle(root);
    EXPECT_EQ(b->opacity(), 1);
    EXPECT_EQ(a->opacity(), 0);
    EXPECT_TRUE(near(pixelAt(frame(), {20, 63}), blue));

    // Without a cover the placeholder comes back.
    imageCodec.signature = "NONE";
    relayLine(track("Three", "Band", 0, true));
    queue.advance(1);  // the fallback finds nothing
    // The order counts: advance the queue so that the fallback starts, wait for its fetch to end,
    // then run what is pending, and only then let the view settle.
    nowPlaying->waitForArtworkFetches();
    queue.runPending();
    settle(root);
    EXPECT_EQ(item("artworkPlaceholder")->opacity(), 1);
    EXPECT_FALSE(item("artworkPicture")->isVisible());
}

}  // namespace
