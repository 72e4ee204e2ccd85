/*
 * Drives the shelf's QML view in a real window and checks what it shows by reading item
 * properties, accessible names and the pixels of grabbed frames. Files go into the shelf model,
 * the notch is opened, and the tiles are then looked up afresh by object name, since the row makes
 * and destroys them as it scrolls or entries leave. Time moves in steps through `animations`, or
 * until the view rests with `settle`; pictures come when a test answers the thumbnailer's requests
 * and then runs the queue. Expected sizes and opacities are mostly read from `ShelfStyle` through
 * `styleValue`, so the tests follow the style when it changes.
 */
#include "Notch/Views.h"
#include "Shelf/NativeShelfMenu.h"
#include "Shelf/ShelfFacade.h"
#include "Shelf/ShelfMetrics.h"
#include "StyleValue.h"
#include "ViewFixture.h"

#include <QAccessible>
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace nolta;
using namespace nolta::testing;

namespace {

// `root` is deleted by hand in TearDown, `facade` is found among its children and must not be used
// after that. `urls` grows with every drop and is not shortened when an entry is removed, so
// `urls[i]` stays the i-th file ever dropped, whatever the shelf still holds.
struct ShelfViewTest : ViewFixture {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    ShelfFacade* facade = nullptr;
    std::vector<std::string> urls;

    void SetUp() override
    {
        ViewFixture::SetUp();
        // Centred on a width of 1920: the left edge is at (1920 - 884) / 2 = 518 and the height is
        // 32 + 190 = 222. The context menu test takes its screen picture relative to these
        // numbers.
        window = makeWindow((1920 - 884) / 2, 0, 884, 32 + 190);
        NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
        inputs.shelf = shelf;
        inputs.workspace = &workspace;
        root = createNotchRootView(engine, inputs, window->contentItem());
        ASSERT_NE(root, nullptr);
        // The view makes its own facade, so the tests look for the one it really uses instead of
        // building another beside it.
        facade = root->findChild<ShelfFacade*>();
        ASSERT_NE(facade, nullptr);
    }

    // Takes down in the reverse order of SetUp. GoogleTest also calls this after a failed ASSERT
    // in SetUp, so `root` and `facade` may still be null here.
    void TearDown() override
    {
        // The menu is a window of its own: a test that stopped at a failed ASSERT while it was
        // open would leave it on the screen for the tests that follow.
        if (facade && facade->menu().menu()) {
            facade->menu().menu()->hide();
        }
        // The view goes while its window, and the engine and models of the base fixture it was
        // built on, still exist.
        delete root;
        window.reset();
        ViewFixture::TearDown();
    }

    // Files named `names` in the test's folder, added to the shelf as one drop.
    void drop(const std::vector<std::string>& names)
    {
        std::vector<std::string> added;
        for (const auto& name : names) {
            // The files really exist on disk, each with its own name as content, which lets a test
            // check that taking an entry off the shelf leaves the file alone.
            writeFile(folder.path() / "files" / name, name);
            // The path stands behind the scheme as it is, without percent-encoding, so names with
            // spaces or umlauts are compared in that same plain form.
            added.push_back("file://" + (folder.path() / "files" / name).string());
        }
        urls.insert(urls.end(), added.begin(), added.end());
        shelf->add(added);
    }

    void open()
    {
        // Settling plays the opening to its end, so what a test changes afterwards is measured
        // from a view at rest.
        model->setIsOpen(true);
        settle(root);
    }

    // Searches the QObject tree below the root and gives null when no item has the name. Names
    // inside a tile occur once per tile, so those are looked up with `part` instead.
    QQuickItem* named(const char* name) const { return root->findChild<QQuickItem*>(QLatin1String(name)); }
    QQuickItem* shelfView() const
    {
        // The view is the first child item of its place; null means that the place is missing or
        // still empty.
        QQuickItem* place = named("shelfPlace");
        return place && !place->childItems().isEmpty() ? place->childItems().first() : nullptr;
    }
    // The tiles that exist right now, from left to right. That includes tiles that are fading out,
    // and leaves out entries too far from the view to have one. The pointers last only until the
    // row destroys the tile, so the list is taken again after deletions.
    QList<QQuickItem*> tiles() const
    {
        // The row's delegates are its content's child items, not QObject children.
        QList<QQuickItem*> found;
        QQuickItem* row = named("shelfRow");
        if (!row) {
            return found;
        }
        for (QQuickItem* item : row->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (item->objectName() == QLatin1String("shelfTile")) {
                found.append(item);
            }
        }
        // Child items come in the order they were added or stacked, which no longer matches the
        // row once it has scrolled or lost entries. Sorting by x gives the order seen on the
        // screen.
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
        return found;
    }
    // Null is a valid answer: the remove button, for one, is not there until its tile is hovered.
    static QQuickItem* part(QQuickItem* tile, const char* name)
    {
        return tile->findChild<QQuickItem*>(QLatin1String(name));
    }
    double style(const char* expression) { return styleValue(engine, expression); }
    QPointF centreOf(QQuickItem* item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
    static QString accessibleName(QQuickItem* item)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }
    double borderOpacity() const
    {
        // The opacity sits in the alpha of the stroke colour, not in the item's own `opacity`. The
        // colour belongs to the first QObject child of the border, so another child placed before
        // it would break this lookup.
        QObject* path = named("shelfBorder")->findChild<QObject*>();
        return path->property("strokeColor").value<QColor>().alphaF();
    }
    bool borderDashed() const { return named("shelfBorder")->property("dashed").toBool(); }
    double fillOpacity() const { return named("shelfFill")->property("color").value<QColor>().alphaF(); }

    // Sent straight to the window and handled before this returns. `button` is the one that
    // changed and `held` is what is down after the event: a left press has Left in both, its
    // release has Left and then no button.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    }
    // The pointer itself goes onto the tile, and the window hears of it from the X server: the window checks
    // the hover again after frames that move items, wherever the pointer really is.
    void hover(QQuickItem* tile)
    {
        // Setting the position only asks for the move; the tile learns of it when the event comes
        // back, hence the wait.
        QCursor::setPos(window->mapToGlobal(centreOf(tile).toPoint()));
        EXPECT_TRUE(waitFor([&] { return tile->property("hovering").toBool(); }));
    }
    // Below the shelf, off every tile, also one that slides to where the pointer was; back once the window
    // has seen the pointer arrive.
    void pointerAway()
    {
        // Watches for the window's move event at exactly `at`. A move still under way from an
        // earlier position does not match and so cannot end the wait too soon.
        struct MoveSeen : QObject {
            QPoint at;
            bool seen = false;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->position().toPoint() == at) {
                    seen = true;
                }
                // Only watches: returning false lets the event go on to the window, which needs it
                // to end the hover.
                return false;
            }
        } filter;
        // With a window 222 high this is (10, 217), five points above its lower edge.
        filter.at = QPoint(10, window->height() - 5);
        window->installEventFilter(&filter);
        QCursor::setPos(window->mapToGlobal(filter.at));
        EXPECT_TRUE(waitFor([&] { return filter.seen; }));
        window->removeEventFilter(&filter);
    }
    void click(QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at, button, button);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }

    // Answers every picture request with a plain square of `rgba`, as the thumbnailer would.
    void answerThumbnails(QRgb rgba = qRgba(0xe0, 0x40, 0x30, 0xff))
    {
        auto image = std::make_shared<Image>();
        image->width = image->height = 224;
        image->rgba.resize(224 * 224 * 4);
        // Four bytes per pixel in the order red, green, blue, alpha, 224 * 224 * 4 = 200704 in
        // all; each round writes one pixel.
        for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
            image->rgba[i] = static_cast<std::uint8_t>(qRed(rgba));
            image->rgba[i + 1] = static_cast<std::uint8_t>(qGreen(rgba));
            image->rgba[i + 2] = static_cast<std::uint8_t>(qBlue(rgba));
            image->rgba[i + 3] = static_cast<std::uint8_t>(qAlpha(rgba));
        }
        for (auto& request : thumbnailer.takeRequests()) {
            request.done(image);
        }
        // The answers reach the shelf through the queue, so without this the tiles would keep
        // their placeholders. The image itself loads later still, which is why tests also wait for
        // the picture's status.
        queue.runPending();
    }

    QImage frame()
    {
        // Lets changes that wait in the event loop reach the items before the frame is drawn.
        QCoreApplication::processEvents();
        return window->grabWindow();
    }
    QImage shelfFrame()
    {
        // Six points more on each side than the place itself, so that what reaches over its edges
        // is in the picture too. The area is in scene points but cuts pixels, which are the same
        // at a device pixel ratio of 1.
        QQuickItem* place = named("shelfPlace");
        const QRectF area = place->mapRectToScene(QRectF(-6, -6, place->width() + 12, place->height() + 12));
        return frame().copy(area.toAlignedRect());
    }
};

TEST_F(ShelfViewTest, TheEmptyShelfInvitesFilesAndAnswersADragOverTheNotch)
{
    open();
    ASSERT_NE(shelfView(), nullptr);
    // Read once up front, because the colour is compared with both ends while it is on its way
    // from one to the other.
    const double empty = style("ShelfStyle.emptyBorderOpacity");
    const double targeted = style("ShelfStyle.targetedBorderOpacity");
    const double targetedFill = style("ShelfStyle.targetedFillOpacity");
    EXPECT_EQ(shelfView()->size(), QSizeF(style("ShelfStyle.width"), named("shelfPlace")->height()));
    EXPECT_TRUE(named("shelfPrompt")->isVisible());
    EXPECT_FALSE(named("shelfRow")->isVisible());
    EXPECT_TRUE(borderDashed());
    EXPECT_NEAR(borderOpacity(), empty, 0.005);
    EXPECT_NEAR(fillOpacity(), style("ShelfStyle.fillOpacity"), 0.005);
    EXPECT_EQ(named("shelfPromptText")->property("text").toString(), QStringLiteral("Dateien hierher ziehen"));
    EXPECT_EQ(named("shelfPromptSymbol")->property("name").toString(), QStringLiteral("tray.and.arrow.down"));
    EXPECT_FALSE(named("clearShelfButton")->isVisible());
    keep(shelfFrame(), "shelf-empty");

    // The whole zone grows at once; colours ease out, and the symbol bounces once.
    model->setIsDropTargeted(true);
    // No time has passed since the model changed, so this value shows that the scale jumps and is
    // not animated.
    EXPECT_DOUBLE_EQ(shelfView()->scale(), style("ShelfStyle.targetedScale"));
    // Half way through, the border must lie strictly between its two opacities: a jump or a
    // missing animation would fail one of the two checks. The symbol is larger than 1 here and
    // back at 1 once settled, which makes it a bounce and not a lasting size.
    animations.advance(style("ShelfStyle.targetedDuration") / 2);
    EXPECT_GT(borderOpacity(), empty);
    EXPECT_LT(borderOpacity(), targeted);
    EXPECT_GT(named("shelfPromptSymbol")->scale(), 1);
    settle(root);
    EXPECT_NEAR(borderOpacity(), targeted, 0.005);
    EXPECT_NEAR(fillOpacity(), targetedFill, 0.005);
    EXPECT_TRUE(borderDashed());
    EXPECT_DOUBLE_EQ(named("shelfPromptSymbol")->scale(), 1);
    EXPECT_EQ(named("shelfPromptText")->property("text").toString(), QStringLiteral("Loslassen zum Ablegen"));
    EXPECT_EQ(named("shelfPromptSymbol")->property("name").toString(), QStringLiteral("tray.and.arrow.down.fill"));
    keep(shelfFrame(), "shelf-empty-under-drag");

    model->setIsDropTargeted(false);
    // Shrinking back jumps as well; only the colours need the settle that follows.
    EXPECT_DOUBLE_EQ(shelfView()->scale(), 1);
    settle(root);
    EXPECT_NEAR(borderOpacity(), empty, 0.005);
}

TEST_F(ShelfViewTest, TilesShowTheEntriesInOrderWithTheirNamesAndPictures)
{
    drop({"Bericht.pdf", "Ein sehr langer Dateiname für die Ablage der Notch 2024 Entwurf.txt", "c.png"});
    open();
    const auto shown = tiles();
    ASSERT_EQ(shown.size(), 3);
    const QSizeF tile(style("ShelfStyle.tileWidth"), style("ShelfStyle.tileHeight"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i]->x(), style("ShelfStyle.rowMargin") + i * (tile.width() + style("ShelfStyle.tileSpacing")));
        EXPECT_EQ(shown[i]->y(), (named("shelfPlace")->height() - tile.height()) / 2);
        EXPECT_EQ(shown[i]->size(), tile);
        EXPECT_EQ(shown[i]->opacity(), 1);  // there when the shelf appeared: no entrance
        EXPECT_EQ(shown[i]->property("url").toString().toStdString(), urls[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(shown[0]->property("name").toString(), QStringLiteral("Bericht.pdf"));
    // The long name keeps its start and end around an ellipsis, in at most two lines.
    auto* longName = part(shown[1], "tileName");
    const QString text = longName->property("text").toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ein "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("wurf.txt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026)));
    EXPECT_LE(longName->property("lineCount").toInt(), 2);
    // The view puts the ellipsis into the text itself. Had the text item cut the name, `text`
    // would still be the whole name and `truncated` would be true.
    EXPECT_FALSE(longName->property("truncated").toBool());
    EXPECT_EQ(part(shown[0], "tileName")->property("text").toString(), QStringLiteral("Bericht.pdf"));
    // Entries fill the shelf: solid faint border, and the header offers to clear it.
    EXPECT_FALSE(borderDashed());
    EXPECT_NEAR(borderOpacity(), style("ShelfStyle.filledBorderOpacity"), 0.005);
    EXPECT_TRUE(named("clearShelfButton")->isVisible());
    // A drag over the shelf keeps the tiles, dashes the border and brightens the fill.
    model->setIsDropTargeted(true);
    settle(root);
    EXPECT_TRUE(borderDashed());
    EXPECT_NEAR(borderOpacity(), style("ShelfStyle.targetedBorderOpacity"), 0.005);
    EXPECT_NEAR(fillOpacity(), style("ShelfStyle.targetedFillOpacity"), 0.005);
    EXPECT_TRUE(named("shelfRow")->isVisible());
    keep(shelfFrame(), "shelf-tiles-under-drag");
    model->setIsDropTargeted(false);
    settle(root);

    // Each tile asks once for its picture at the screen's scale; until it comes, the placeholder shows.
    auto requests = thumbnailer.takeRequests();
    // The drag over the shelf has changed its state twice since it opened; still three and not
    // more, so a state change does not ask again.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].pointSize, 112);
    EXPECT_EQ(requests[0].scale, window->devicePixelRatio());
    EXPECT_TRUE(part(shown[0], "picturePlaceholder")->isVisible());
    auto image = std::make_shared<Image>();
    image->width = 10;
    image->height = 20;
    image->rgba.assign(10 * 20 * 4, 0xff);
    // All three requests share one image, half as wide as it is high, to see that a picture keeps
    // its proportions.
    for (auto& request : requests) {
        request.done(image);
    }
    queue.runPending();
    auto* picture = part(shown[0], "picture");
    ASSERT_TRUE(waitFor([&] { return picture->property("status").toInt() == 1; }));  // Image.Ready
    QCoreApplication::processEvents();
    EXPECT_FALSE(part(shown[0], "picturePlaceholder")->isVisible());
    keep(shelfFrame(), "shelf-tiles");
    // A white 1 : 2 picture fitted into the 44-point frame: 22 wide, 44 high, its shadow below.
    const QImage shot = frame();
    // The picture item has a margin around the frame that leaves room for the shadow; points are
    // counted from the frame's corner, not the item's.
    const QPointF frameOrigin = picture->mapToScene(QPointF(ShelfMetrics::pictureMargin, ShelfMetrics::pictureMargin));
    auto at = [&](double x, double y) { return shot.pixelColor((frameOrigin + QPointF(x, y)).toPoint()); };
    // Fitted, the picture covers x from (44 - 22) / 2 = 11 to 33 and the full height. So (22, 22)
    // is its middle, (12, 40) lies just inside its left edge near the bottom, and (6, 22) is in
    // the frame but five points left of the picture, where the dark ground must show.
    EXPECT_GT(at(22, 22).lightness(), 240);
    EXPECT_GT(at(12, 40).lightness(), 240);
    EXPECT_LT(at(6, 22).lightness(), 40);

    // Shown again, the tiles make no new requests: the pictures are cached.
    model->setIsOpen(false);
    settle(root);
    open();
    EXPECT_TRUE(thumbnailer.takeRequests().empty());
}

TEST_F(ShelfViewTest, HoverOffersTheRemoveButtonAndRemovingFadesTheTileOut)
{
    drop({"a.txt", "b.txt"});
    open();
    auto shown = tiles();
    ASSERT_EQ(shown.size(), 2);
    // The button is not merely hidden: it does not exist until the pointer is on the tile.
    EXPECT_EQ(part(shown[0], "removeButton"), nullptr);

    hover(shown[0]);
    settle(root);
    QQuickItem* button = part(shown[0], "removeButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // The fade is on the button's parent, so the button's own opacity would not tell whether it
    // has finished.
    EXPECT_EQ(button->parentItem()->opacity(), 1);
    // Read by assistive technology: the tile by its file name, the button as its removal.
    EXPECT_EQ(accessibleName(button), QStringLiteral("a.txt entfernen"));
    EXPECT_EQ(accessibleName(shown[0]), QStringLiteral("a.txt"));
    // In the tile's own coordinates the button sticks out by the same offset to the right and
    // upwards; the negative top is what lies above the tile.
    const QRectF corner = button->mapRectToItem(shown[0], QRectF(0, 0, button->width(), button->height()));
    EXPECT_EQ(corner.right(), shown[0]->width() + style("ShelfStyle.removeOffset"));
    EXPECT_EQ(corner.top(), -style("ShelfStyle.removeOffset"));
    EXPECT_NEAR(part(shown[0], "tileBackground")->property("color").value<QColor>().alphaF(),
                style("ShelfStyle.hoverOpacity"), 0.005);
    EXPECT_EQ(part(shown[1], "removeButton"), nullptr);
    keep(shelfFrame(), "shelf-hovered-tile");

    // The button takes the entry off the shelf; the tile shrinks and fades while the other moves up.
    click(centreOf(button));
    // The second tile slides to where the first one was. With the pointer left there it would
    // become hovered and show a button of its own.
    pointerAway();
    ASSERT_EQ(shelf->items().size(), 1u);
    EXPECT_EQ(shelf->items()[0].url, urls[1]);
    // A tenth of a second in steps of 16 ms, long enough for the fade and the slide to have begun
    // and too short for either to end. The leaving tile still exists, so `shown[0]` may be read.
    animations.run(0.1, 0.016);
    EXPECT_LT(shown[0]->opacity(), 1);
    EXPECT_LT(shown[0]->scale(), 1);
    EXPECT_LT(shown[1]->x(), style("ShelfStyle.tileX(1)"));
    settle(root);
    // The faded tile has only been marked for deletion. This carries that out, after which the old
    // pointer is dead and the row holds the one tile left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shown = tiles();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->x(), style("ShelfStyle.tileX(0)"));

    // The last one leaves too: the prompt fades back in.
    hover(shown[0]);
    settle(root);
    click(centreOf(part(shown[0], "removeButton")));
    pointerAway();
    settle(root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_TRUE(named("shelfPrompt")->isVisible());
    EXPECT_EQ(named("shelfPrompt")->opacity(), 1);
    EXPECT_FALSE(named("clearShelfButton")->isVisible());
    // Removing takes the entry off the shelf, never the file off the disk.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "files" / "a.txt"));
}

TEST_F(ShelfViewTest, ARemovedTileFadesOutWithItsPicture)
{
    drop({"a.txt", "b.txt"});
    open();
    answerThumbnails();
    auto shown = tiles();
    ASSERT_EQ(shown.size(), 2);
    QQuickItem* picture = part(shown[0], "picture");
    ASSERT_TRUE(waitFor([&] { return picture->property("status").toInt() == 1; }));  // Image.Ready
    // Kept to compare with later: during the fade the tile must hold on to this very source.
    const QString source = picture->property("source").toUrl().toString();

    // Removed through the facade, so that no hover or button is in the shot.
    facade->remove(shown[0]->property("itemId").toString());
    ASSERT_EQ(shelf->items().size(), 1u);
    // The cache lets go at once while the tile goes on fading. A tile that looked its picture up
    // again now would find nothing and fall back to the placeholder.
    EXPECT_TRUE(shelf->thumbnails().find(urls[0]) == shelf->thumbnails().end());  // gone from the cache
    animations.run(0.1, 0.016);
    // Still visible enough for its colour to be read from the frame.
    ASSERT_GT(shown[0]->opacity(), 0.1);
    ASSERT_LT(shown[0]->opacity(), 1);
    EXPECT_EQ(picture->property("source").toUrl().toString(), source);
    EXPECT_EQ(picture->property("status").toInt(), 1);
    EXPECT_FALSE(part(shown[0], "picturePlaceholder")->isVisible());
    // Red as it was, only fainter: never the grey stand-in.
    const QImage shot = frame();
    const QColor middle = shot.pixelColor(
        picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 2)).toPoint());
    // The square has red 224 and green 64, 160 apart. Faded to half over a neutral ground about 80
    // remain, while a grey placeholder would give nearly none.
    EXPECT_GT(middle.red(), middle.green() + 40) << middle.name().toStdString();
    settle(root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tiles().size(), 1);
}

TEST_F(ShelfViewTest, ALongShelfMakesOnlyTheTilesNearTheViewEachWithItsOwnPicture)
{
    constexpr int entries = 300;
    std::vector<std::string> names;
    for (int i = 0; i < entries; ++i) {
        names.push_back("Datei " + std::to_string(i) + ".txt");
    }
    drop(names);
    // What is in view and a view's width either side.
    const int near = static_cast<int>(std::ceil(3 * style("ShelfStyle.width") / style("ShelfStyle.tileStride"))) + 2;
    open();
    auto shown = tiles();
    ASSERT_GE(shown.size(), 3);
    // Three widths of tiles, rounded up, and two more for those cut at the ends. Were the view
    // five strides wide, that would be 15 + 2 = 17 tiles, however many entries there are.
    EXPECT_LE(shown.size(), near);
    EXPECT_EQ(shown.front()->property("url").toString().toStdString(), urls[0]);
    auto requests = thumbnailer.takeRequests();
    EXPECT_EQ(requests.size(), static_cast<std::size_t>(shown.size()));

    // A picture that comes changes its own tile's row and no other.
    auto* tileModel = facade->tiles();
    // `key` gives 0 when no role has the name, and 0 is also a valid role number in Qt, so the
    // next line makes sure that it was found.
    const int pictureRole = tileModel->roleNames().key("picture");
    ASSERT_NE(pictureRole, 0);
    QSignalSpy changes(tileModel, &QAbstractItemModel::dataChanged);
    auto red = std::make_shared<Image>();
    red->width = red->height = 4;
    red->rgba.assign(4 * 4 * 4, 0xff);
    // Starting at byte 1 and going on in fours, this clears green and blue of each pixel and
    // leaves red and alpha at 255: opaque red.
    for (std::size_t i = 1; i < red->rgba.size(); i += 4) {
        red->rgba[i] = red->rgba[i + 1] = 0;
    }
    // Only the second tile is answered first, so a change that touched other rows would show.
    ASSERT_EQ(requests.at(1).fileURL, urls[1]);
    requests[1].done(red);
    queue.runPending();
    ASSERT_EQ(changes.size(), 1);
    // The signal carries the first index, the last index and the roles. The same row in both, and
    // the picture as the only role, mean that nothing else in the row is read again.
    const auto first = changes[0][0].value<QModelIndex>();
    const auto last = changes[0][1].value<QModelIndex>();
    EXPECT_EQ(first.row(), last.row());
    EXPECT_EQ(tileModel->data(first, tileModel->roleNames().key("url")).toString().toStdString(), urls[1]);
    EXPECT_EQ(changes[0][2].value<QList<int>>(), QList<int>{pictureRole});
    QQuickItem* picture = part(shown[1], "picture");
    ASSERT_TRUE(waitFor([&] { return picture->property("status").toInt() == 1; }));
    EXPECT_TRUE(part(shown[0], "picturePlaceholder")->isVisible());
    // The second request has been answered already; each one gets its answer once.
    for (auto& request : requests) {
        if (request.fileURL != urls[1]) {
            request.done(red);
        }
    }
    queue.runPending();

    // Scrolled to the far end: the last tiles are made there at once, each asking for its picture, and the
    // first ones are gone.
    auto* row = named("shelfRow");
    const QPointF inside = centreOf(row);
    // Far more pixels than the row is long, so the view has to stop at its end: `contentX` becomes
    // exactly the row's width less the view's, with no animation in between.
    QWheelEvent far(inside, window->mapToGlobal(inside), QPoint(-1000000, 0), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &far);
    ASSERT_EQ(row->property("contentX").toDouble(), style(("ShelfStyle.rowWidth(" + std::to_string(entries) + ") - ShelfStyle.width").c_str()));
    animations.advance(0.016);
    // The tiles left behind at the start are deleted only here; before that, `tiles()` could still
    // count them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shown = tiles();
    ASSERT_GE(shown.size(), 3);
    EXPECT_LE(shown.size(), near);
    EXPECT_EQ(shown.back()->property("url").toString().toStdString(), urls.back());
    EXPECT_EQ(shown.back()->x(), style(("ShelfStyle.tileX(" + std::to_string(entries - 1) + ")").c_str()));
    EXPECT_EQ(shown.back()->opacity(), 1);  // scrolled to, not arriving
    EXPECT_EQ(shown.back()->scale(), 1);
    requests = thumbnailer.takeRequests();
    EXPECT_EQ(requests.size(), static_cast<std::size_t>(shown.size()));
    for (auto& request : requests) {
        request.done(red);
    }
    queue.runPending();
    picture = part(shown.back(), "picture");
    ASSERT_TRUE(waitFor([&] { return picture->property("status").toInt() == 1; }));
    const QImage shot = frame();
    const QColor middle = shot.pixelColor(picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 2)).toPoint());
    EXPECT_GT(middle.red(), 200) << middle.name().toStdString();
    EXPECT_LT(middle.green(), 60) << middle.name().toStdString();

    // Back at the start, and on the next opening: the pictures are cached, nothing is asked again.
    QWheelEvent back(inside, window->mapToGlobal(inside), QPoint(1000000, 0), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // Overshoots in the other direction and must stop at 0.
    QCoreApplication::sendEvent(window.get(), &back);
    EXPECT_EQ(row->property("contentX").toDouble(), 0);
    EXPECT_EQ(tiles().front()->property("url").toString().toStdString(), urls[0]);
    model->setIsOpen(false);
    settle(root);
    open();
    EXPECT_EQ(tiles().front()->property("url").toString().toStdString(), urls[0]);
    EXPECT_TRUE(thumbnailer.takeRequests().empty());
}

TEST_F(ShelfViewTest, ALongShelfClosesItsRowOverARemovedTileAndFadesOutAllItShowsWhenCleared)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("Datei " + std::to_string(i) + ".txt");
    }
    drop(names);
    open();
    answerThumbnails();
    auto shown = tiles();
    // Tiles 0 to `made` - 1 exist, so `urls[made]` is the first entry without one.
    const int made = static_cast<int>(shown.size());
    ASSERT_GE(made, 3);
    const QString beyond = QString::fromStdString(urls[static_cast<std::size_t>(made)]);  // the first one not made

    facade->remove(shown[1]->property("itemId").toString());
    animations.advance(0.016);
    auto now = tiles();
    // One tile is leaving and one has arrived: `made` - 1 + 1 + 1. With ten made, that is eleven
    // until the fade ends.
    ASSERT_EQ(now.size(), made + 1);  // the leaving one, and the one that came into reach
    EXPECT_LT(shown[1]->opacity(), 1);
    // Closing the gap moves this entry up by one: with ten made it was entry 10 and now belongs at
    // `tileX(9)`. It stands there from the start at full opacity, as it came into reach and was
    // not dropped.
    const auto arrived = std::find_if(now.begin(), now.end(), [&](QQuickItem* t) { return t->property("url") == beyond; });
    ASSERT_NE(arrived, now.end());
    EXPECT_EQ((*arrived)->x(), style(("ShelfStyle.tileX(" + std::to_string(made - 1) + ")").c_str()));
    EXPECT_EQ((*arrived)->opacity(), 1);
    settle(root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    now = tiles();
    ASSERT_EQ(now.size(), made);
    // The same item as before, not an equal one: the neighbour slid over and was not made anew,
    // which would have lost its picture for a moment.
    EXPECT_EQ(now[1], shown[2]);
    EXPECT_EQ(now[1]->x(), style("ShelfStyle.tileX(1)"));
    // The tile that came into reach has asked for its picture too; every tile needs one before the
    // clearing is looked at.
    answerThumbnails();
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(now.begin(), now.end(), [](QQuickItem* t) { return part(t, "picture")->property("status").toInt() == 1; });
    }));

    // Cleared, the tiles shown fade out with their pictures, and the prompt comes back.
    facade->clear();
    animations.run(0.1, 0.016);
    now = tiles();
    // Nobody moves up after a clear, so the number stays as it was until the fades end.
    ASSERT_EQ(now.size(), made);
    for (QQuickItem* tile : now) {
        EXPECT_TRUE(tile->property("leaving").toBool());
        EXPECT_LT(tile->opacity(), 1);
        EXPECT_EQ(part(tile, "picture")->property("status").toInt(), 1);
    }
    settle(root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tiles().isEmpty());
    // The leaving entries must be gone from the model as well, not just from the row.
    EXPECT_EQ(facade->tiles()->rowCount(), 0);
    EXPECT_TRUE(named("shelfPrompt")->isVisible());
}

TEST_F(ShelfViewTest, ATileDroppedWhileTheShelfShowsGrowsInFromSixTenths)
{
    // This one is on the shelf before it opens and has no entrance; only the drop after `open` is
    // animated.
    drop({"a.txt"});
    open();
    drop({"b.txt"});
    // A single step, so the entrance has just begun: opacity and scale are close to where they
    // start, and the scale never lies below the style's starting value.
    animations.advance(0.016);
    auto shown = tiles();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->opacity(), 1);
    EXPECT_LT(shown[1]->opacity(), 0.5);
    EXPECT_LT(shown[1]->scale(), 0.8);
    EXPECT_GE(shown[1]->scale(), style("ShelfStyle.tileEnterScale"));
    settle(root);
    EXPECT_EQ(shown[1]->opacity(), 1);
    EXPECT_EQ(shown[1]->scale(), 1);
    EXPECT_EQ(shown[1]->x(), style("ShelfStyle.tileX(1)"));
}

TEST_F(ShelfViewTest, DoubleClickOpensAndTheContextMenuOpensRevealsAndRemoves)
{
    drop({"a.txt", "b.txt"});
    open();
    auto shown = tiles();
    ASSERT_EQ(shown.size(), 2);
    const QPointF centre = centreOf(shown[0]);
    click(centre);
    EXPECT_TRUE(workspace.opened.empty()) << "a single click does nothing";
    // For the second press of a double click Qt gives a window a press and then a double-click
    // event, so both are sent before the release. The click above was the first half.
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(workspace.opened, (std::vector<std::string>{urls[0]}));

    click(centreOf(shown[1]), Qt::RightButton);
    QMenu* menu = facade->menu().menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Öffnen"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Im Dateimanager zeigen"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Aus der Ablage entfernen"));
    // A condition that never holds makes this a plain pause of 300 ms.
    waitFor([] { return false; }, 300);  // let both windows paint for the picture
    // Taken from the screen, as the menu is a separate window and would be missing from a grab of
    // this one. The window begins at x = 518, so 418 leaves a hundred points on its left.
    keep(QGuiApplication::primaryScreen()->grabWindow(0, 418, 0, 1200, 400).toImage(), "shelf-context-menu");
    menu->hide();

    // The actions are triggered directly and work with the menu already hidden; they still apply
    // to the tile that was right-clicked.
    actions[0]->trigger();
    actions[1]->trigger();
    QCoreApplication::processEvents();
    // The first entry is from the double click, the second from the menu.
    EXPECT_EQ(workspace.opened, (std::vector<std::string>{urls[0], urls[1]}));
    EXPECT_EQ(workspace.revealed, (std::vector<std::string>{urls[1]}));
    actions[3]->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(shelf->items().size(), 1u);
    EXPECT_EQ(shelf->items()[0].url, urls[0]);
    settle(root);
}

TEST_F(ShelfViewTest, AFullShelfScrollsSideways)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("Datei " + std::to_string(i) + ".txt");
    }
    drop(names);
    open();
    answerThumbnails();
    auto* row = named("shelfRow");
    EXPECT_EQ(row->property("contentWidth").toDouble(), styleValue(engine, "ShelfStyle.rowWidth(12)"));
    EXPECT_EQ(row->property("contentX").toDouble(), 0);
    // Without clipping, tiles scrolled past the edge would be drawn outside the shelf.
    EXPECT_TRUE(row->clip());
    const QPointF inside = centreOf(row);
    // An ordinary mouse wheel: only a vertical angle and no pixel distance. One notch is 120, and
    // turning it down moves the row towards its end although the row lies sideways.
    auto wheel = [&](int dy) {
        QWheelEvent event(inside, window->mapToGlobal(inside), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    wheel(-120);
    EXPECT_GT(row->property("contentX").toDouble(), 0);
    // Forty more notches than the first are meant to overshoot, so the position checked next is
    // the limit and not a sum of steps.
    for (int i = 0; i < 40; ++i) {
        wheel(-120);
    }
    EXPECT_EQ(row->property("contentX").toDouble(), styleValue(engine, "ShelfStyle.rowWidth(12) - ShelfStyle.width"));
    waitFor([&] { return false; }, 200);  // the pictures arrive
    keep(shelfFrame(), "shelf-full-scrolled");
    for (int i = 0; i < 40; ++i) {
        wheel(120);
    }
    EXPECT_EQ(row->property("contentX").toDouble(), 0);
}

}  // namespace
