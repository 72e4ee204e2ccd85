#include "Notch/NotchMetrics.h"
#include "Notch/NotchPath.h"
#include "Notch/NotchWindowShape.h"
#include "Notch/Views.h"
#include "StyleValue.h"
#include "ViewFixture.h"
#include "base/Spring.h"
#include "base/TimingCurve.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cmath>

using namespace nolta;
using namespace nolta::testing;

namespace {

struct NotchRootViewTest : ViewFixture {
    std::vector<std::vector<std::string>> shelved;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    NotchWindowShape* shape = nullptr;

    double nh() const { return model->geometry().notchSize.height; }

    void SetUp() override
    {
        ViewFixture::SetUp();
        window = makeWindow((1920 - 884) / 2, 0, 884, static_cast<int>(nh() + 190));
        NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
        inputs.addToShelf = [this](const std::vector<std::string>& files) { shelved.push_back(files); };
        inputs.shelf = shelf;
        root = createNotchRootView(engine, inputs, window->contentItem());
        ASSERT_NE(root, nullptr);
        shape = windowShapeOf(*root);
        ASSERT_NE(shape, nullptr);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        delete root;
        window.reset();
        ViewFixture::TearDown();
    }

    double shapeX() const { return shape->x(); }
    double shapeWidth() const { return shape->width(); }
    double shapeHeight() const { return shape->height(); }

    QQuickItem* item(const char* name) const { return root->findChild<QQuickItem*>(QLatin1String(name)); }
    QQuickItem* openContent() const
    {
        auto* place = item("mirrorPlace");
        return place ? place->parentItem()->parentItem() : nullptr;
    }
    QRectF frameOf(const char* name) const
    {
        QQuickItem* it = item(name);
        return it ? it->mapRectToItem(openContent(), QRectF(0, 0, it->width(), it->height())) : QRectF();
    }

    QImage frame()
    {
        QCoreApplication::processEvents();
        return window->grabWindow();
    }
};

// The closed shape's width for a closed notch `width` wide: its flares on either side.
constexpr double withFlares(double width) { return width + 2 * NotchMetrics::closedTopRadius; }

TEST_F(NotchRootViewTest, ClosedShapeHugsTheNotchAndWidensForTheLiveActivity)
{
    // The notch plus the flares, centred in the window.
    const Size notch = model->geometry().notchSize;
    const double closed = withFlares(notch.width);
    EXPECT_DOUBLE_EQ(shapeWidth(), closed);
    EXPECT_DOUBLE_EQ(shapeHeight(), notch.height);
    EXPECT_DOUBLE_EQ(shapeX(), (NotchMetrics::panelWidth - closed) / 2);
    EXPECT_FALSE(anyMoving(root));

    // The live activity's place shows, fading in, while the music plays, and hides again with a pause.
    QQuickItem* place = item("liveActivityPlace");
    ASSERT_NE(place, nullptr);
    EXPECT_FALSE(place->isVisible());
    nowPlaying->setTitle("Clair de lune");
    nowPlaying->setIsPlaying(true);
    EXPECT_TRUE(anyMoving(root));
    animations.run(0.1, 0.016);
    const double widened = notch.width + 2 * (notch.height + NotchMetrics::liveActivityGap);
    EXPECT_GT(shapeWidth(), closed);
    EXPECT_LT(shapeWidth(), withFlares(widened));
    EXPECT_TRUE(place->isVisible());
    EXPECT_GT(place->opacity(), 0);
    EXPECT_LT(place->opacity(), 1);
    settle(root);
    EXPECT_DOUBLE_EQ(shapeWidth(), withFlares(widened));
    EXPECT_DOUBLE_EQ(shapeHeight(), notch.height);
    EXPECT_TRUE(place->isVisible());
    EXPECT_EQ(place->opacity(), 1);
    EXPECT_EQ(place->size(), QSizeF(widened, notch.height));
    keep(frame(), "closed-live-activity");

    nowPlaying->setIsPlaying(false);
    settle(root);
    EXPECT_DOUBLE_EQ(shapeWidth(), closed);
    EXPECT_FALSE(place->isVisible());
    keep(frame(), "closed");

    nowPlaying->setIsPlaying(true);
    settle(root);
    EXPECT_TRUE(place->isVisible());
    // Opening hides it: the opened content takes the shape.
    model->setIsOpen(true);
    settle(root);
    EXPECT_FALSE(place->isVisible());
    model->setIsOpen(false);
    settle(root);
    EXPECT_TRUE(place->isVisible());
}

TEST_F(NotchRootViewTest, ANewGeometryAppliesAtOnce)
{
    model->setGeometry({{0, 0, 1920, 1080}, {220, 38}, true});
    EXPECT_FALSE(anyMoving(root));
    EXPECT_DOUBLE_EQ(shapeWidth(), withFlares(220));
    EXPECT_DOUBLE_EQ(shapeHeight(), 38);
}

TEST_F(NotchRootViewTest, OpeningGrowsTheSheetWithOneSpring)
{
    model->setIsOpen(true);
    const Spring spring(0.38, 0.9);
    const double closed = withFlares(model->geometry().notchSize.width);
    const double open = NotchMetrics::openWidth;
    for (int i = 1; i <= 20; ++i) {
        animations.advance(0.016);
        // Width and both radii follow the same spring, from the closed shape to the opened sheet.
        const double f = spring.advanced({0, 0}, 1, i * 0.016).value;
        ASSERT_NEAR(shapeWidth(), closed + (open - closed) * f, 0.01) << i;
        ASSERT_NEAR(shapeHeight(), nh() + NotchMetrics::openDepth * f, 0.01) << i;
        ASSERT_NEAR(shapeX(), (NotchMetrics::panelWidth - shapeWidth()) / 2, 1e-9);
    }
    settle(root);
    EXPECT_DOUBLE_EQ(shapeWidth(), open);
    EXPECT_DOUBLE_EQ(shapeHeight(), NotchMetrics::openBodyHeight(nh()));
    EXPECT_DOUBLE_EQ(shapeX(), NotchMetrics::shadowBand);
    EXPECT_DOUBLE_EQ(shape->topRadius(), NotchMetrics::openTopRadius);
    EXPECT_DOUBLE_EQ(shape->bottomRadius(), NotchMetrics::openBottomRadius);

    // Reopening while it closes turns the shape around from where it is, with the speed it has.
    model->setIsOpen(false);
    SpringState f{1, 0};
    for (int i = 0; i < 5; ++i) {
        animations.advance(0.016);
        f = spring.advanced(f, 0, 0.016);
    }
    model->setIsOpen(true);
    for (int i = 0; i < 10; ++i) {
        animations.advance(0.016);
        f = spring.advanced(f, 1, 0.016);
        ASSERT_NEAR(shapeWidth(), closed + (open - closed) * f.value, 0.01) << i;
    }
    settle(root);
    EXPECT_DOUBLE_EQ(shapeWidth(), open);
    // At rest nothing in the view asks for frames any more.
    animations.advance(0.016);
    EXPECT_FALSE(animations.isRunning());
}

TEST_F(NotchRootViewTest, OpenContentHasItsPlacesAndMaterializesAfterItsDelay)
{
    model->setIsOpen(true);
    ASSERT_NE(openContent(), nullptr);
    QQuickItem* loader = openContent()->parentItem();
    animations.run(0.048, 0.016);
    EXPECT_EQ(loader->opacity(), 0);
    animations.run(0.032, 0.016);
    EXPECT_GT(loader->opacity(), 0);
    const double inserted = 0.08 + settle(root);

    // The row below the header: the mirror, the music panel and the shelf side by side, filling it.
    const double width = NotchMetrics::openBodyWidth;
    const double inset = styleValue(engine, "NotchStyle.contentSideInset");
    const double spacing = styleValue(engine, "NotchStyle.rowSpacing");
    const double top = nh() + styleValue(engine, "NotchStyle.rowTopInset");
    const double height =
        NotchMetrics::openDepth - styleValue(engine, "NotchStyle.rowTopInset + NotchStyle.rowBottomInset");
    const double mirror = styleValue(engine, "MirrorStyle.diameter");
    const double shelfWidth = styleValue(engine, "ShelfStyle.width");
    EXPECT_EQ(openContent()->width(), width);
    EXPECT_EQ(openContent()->height(), NotchMetrics::openBodyHeight(nh()));
    EXPECT_EQ(frameOf("mirrorPlace"), QRectF(inset, top, mirror, height));
    const double music = width - 2 * inset - mirror - shelfWidth - 2 * spacing;
    EXPECT_EQ(frameOf("musicPlace"), QRectF(inset + mirror + spacing, top, music, height));
    EXPECT_EQ(frameOf("shelfPlace"), QRectF(width - inset - shelfWidth, top, shelfWidth, height));
    EXPECT_EQ(frameOf("musicPlace").right() + spacing, frameOf("shelfPlace").left());
    EXPECT_EQ(frameOf("notchBlock"), QRectF((width - 190) / 2.0, 0, 190, nh()));
    const QRectF gear = frameOf("settingsButton");
    EXPECT_EQ(gear.size(), QSizeF(26, 22));
    EXPECT_EQ(gear.right(), width - styleValue(engine, "NotchStyle.headerInset"));
    EXPECT_EQ(gear.center().y(), nh() / 2);

    // With items on the shelf the clear button grows in left of the gear, and leaves again.
    QQuickItem* clear = item("clearShelfButton");
    EXPECT_FALSE(clear->isVisible());
    writeFile(folder.path() / "a.txt", "a");
    shelf->add({"file://" + (folder.path() / "a.txt").string()});
    animations.advance(0.016);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_LT(clear->parentItem()->scale(), 1);
    settle(root);
    EXPECT_EQ(frameOf("clearShelfButton").right(), gear.left() - styleValue(engine, "NotchStyle.headerSpacing"));
    EXPECT_EQ(frameOf("clearShelfButton").height(), 22);
    EXPECT_EQ(clear->parentItem()->opacity(), 1);
    keep(frame(), "open-with-clear-button");
    QMetaObject::invokeMethod(clear, "clicked");
    EXPECT_TRUE(shelf->items().empty());
    settle(root);
    EXPECT_FALSE(clear->isVisible());

    // Leaving takes 0.12 s, quicker than the entrance, and then the content is gone.
    model->setIsOpen(false);
    animations.run(0.112, 0.016);
    EXPECT_GT(loader->opacity(), 0);
    animations.advance(0.016);
    EXPECT_EQ(loader->opacity(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(item("mirrorPlace"), nullptr);
    EXPECT_GT(inserted, 0.12 + 0.06);
}

TEST_F(NotchRootViewTest, ReduceMotionSwapsSpringsForTimingCurves)
{
    accessibility.reduce = true;
    model->setIsOpen(true);
    QQuickItem* loader = openContent()->parentItem();
    animations.advance(0.016);
    // No delay: the content fades in with ease-out 0.2 s from the first frame.
    EXPECT_NEAR(loader->opacity(), TimingCurve::easeOut().progress(0.016 / 0.2), 1e-9);
    animations.advance(0.084);
    EXPECT_NEAR(shapeWidth(), 202 + 602 * TimingCurve::easeInOut().progress(0.5), 1e-6);
    animations.advance(0.1);
    EXPECT_DOUBLE_EQ(shapeWidth(), 804);
    EXPECT_FALSE(anyMoving(root));

    accessibility.reduce = false;
    model->setIsOpen(false);
    animations.advance(0.2);
    EXPECT_GT(shapeWidth(), 202);  // a spring again: not done after 0.2 s
    settle(root);
}

TEST_F(NotchRootViewTest, DrawsTheExactShapeWithShadowAndHairlineOnlyWhenOpen)
{
    auto isBackdrop = [](QColor c) { return c == backdrop; };
    auto isBlack = [](QColor c) { return c.red() == 0 && c.green() == 0 && c.blue() == 0; };
    // Outside the black, where at most the shadow darkens the backdrop a little.
    auto isOutside = [](QColor c) { return c.blue() > backdrop.blue() * 0.6; };

    QImage closed = frame();
    const int cx = 341;  // closed shape's left edge: flares of 6, corners of 10
    EXPECT_TRUE(isBlack(closed.pixelColor(442, 16)));
    EXPECT_TRUE(isBackdrop(closed.pixelColor(cx - 1, 0)));
    EXPECT_TRUE(isBackdrop(closed.pixelColor(cx + 1, 4)));  // outside the flare's curve
    EXPECT_TRUE(isBlack(closed.pixelColor(cx + 8, 4)));
    EXPECT_TRUE(isBackdrop(closed.pixelColor(cx + 6 + 1, 31)));  // outside the bottom-left corner
    EXPECT_TRUE(isBlack(closed.pixelColor(cx + 6 + 10, 28)));
    EXPECT_TRUE(isBackdrop(closed.pixelColor(442, 32 + 6)));  // no shadow and no hairline closed
    EXPECT_TRUE(isBlack(closed.pixelColor(442, 31)));

    model->setIsOpen(true);
    settle(root);
    QImage open = frame();
    keep(open, "open");
    const int x0 = 40;
    const int h = static_cast<int>(nh() + 150);
    EXPECT_TRUE(isBlack(open.pixelColor(442, 100)));
    // Top-left flare: from the top edge it bends in to meet the body 12 points in and 12 down.
    EXPECT_TRUE(isOutside(open.pixelColor(x0 + 1, 3)));
    EXPECT_TRUE(isBlack(open.pixelColor(x0 + 10, 3)));
    EXPECT_TRUE(isOutside(open.pixelColor(x0 + 6, 10)));
    EXPECT_TRUE(isBlack(open.pixelColor(x0 + 14, 10)));
    EXPECT_TRUE(isOutside(open.pixelColor(x0 + 10, 40)));
    // Bottom-left corner of radius 32: the curve passes 8.6 points in from the corner on the diagonal.
    EXPECT_TRUE(isOutside(open.pixelColor(x0 + 12 + 4, h - 4)));
    EXPECT_TRUE(isBlack(open.pixelColor(x0 + 12 + 14, h - 14)));
    // Mirror image on the right.
    EXPECT_TRUE(isOutside(open.pixelColor(883 - (x0 + 1), 3)));
    EXPECT_TRUE(isBlack(open.pixelColor(883 - (x0 + 14), 10)));
    EXPECT_TRUE(isOutside(open.pixelColor(883 - (x0 + 12 + 4), h - 4)));
    // The hairline: a faint light line along the bottom edge, inside the black.
    const QColor line = open.pixelColor(442, h - 1);
    EXPECT_GE(line.red(), 4);
    EXPECT_LE(line.red(), 30);
    // Below the sheet the shadow darkens the backdrop like black 0.55, 12 down, blurred with σ = 12, and
    // has faded out by the window's edge.
    for (int d : {0, 6, 12, 18, 24, 36, 39}) {
        const double phi = 0.5 * std::erfc(-(d - 12) / 12.0 / std::sqrt(2.0));
        const double expected = backdrop.blue() * (1 - 0.55 * (1 - phi));
        EXPECT_NEAR(open.pixelColor(442, h + d).blue(), expected, 6) << d;
    }
    EXPECT_GT(open.pixelColor(2, h).blue(), backdrop.blue() * 0.9);
}

TEST_F(NotchRootViewTest, WhileTheShapeMovesItsContentIsCutToTheOutlineAndTheShadowLiesBehind)
{
    // A window that starts each frame transparent, as the notch panel's does.
    QQuickWindow clear;
    clear.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QSurfaceFormat format = clear.format();
    format.setAlphaBufferSize(8);
    clear.setFormat(format);
    clear.setColor(Qt::transparent);
    clear.setGeometry(window->geometry());
    clear.show();
    ASSERT_TRUE(waitFor([&] { return clear.isExposed(); }));
    NotchRootViewInputs inputs{model, nowPlaying, &loginItems, &accessibility};
    inputs.shelf = shelf;
    std::unique_ptr<QQuickItem> view(createNotchRootView(engine, inputs, clear.contentItem()));
    NotchWindowShape* moving = windowShapeOf(*view);

    model->setIsOpen(true);
    // Far enough for the sheet's content to show, which still reaches past the growing shape's corners.
    animations.run(0.192, 0.016);
    ASSERT_LT(moving->width(), 804);
    QCoreApplication::processEvents();
    const QImage frame = clear.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPainterPath outline = painterPath(moving->outline().front());
    const QRectF bounds = outline.boundingRect();

    int outside = 0;
    int shadowed = 0;
    int lit = 0;
    // From the second row: the hairline runs along the top edge out to the flares' tips.
    for (int y = 1; y < int(bounds.bottom()); ++y) {
        for (int x = int(bounds.left()); x < int(bounds.right()); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            bool near = false;
            for (QPointF d : {QPointF(-1.5, -1.5), QPointF(1.5, -1.5), QPointF(-1.5, 1.5), QPointF(1.5, 1.5)}) {
                near = near || outline.contains(centre + d);
            }
            if (near) {
                continue;
            }
            ++outside;
            const QRgb pixel = frame.pixel(x, y);
            shadowed += qAlpha(pixel) > 0;
            lit += qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 0;
        }
    }
    EXPECT_GT(outside, 100);
    EXPECT_EQ(lit, 0);  // only the black shadow outside the outline, none of the content
    EXPECT_GT(shadowed, outside / 2);
    EXPECT_EQ(qAlpha(frame.pixel(int(bounds.center().x()), 20)), 255);
    settle(root);
}

struct Drag {
    QMimeData mime;
    explicit Drag(const QList<QUrl>& urls) { mime.setUrls(urls); }
};

TEST_F(NotchRootViewTest, DropsHandTheFilesToTheShelfInOrderAsACopy)
{
    model->setIsOpen(true);
    settle(root);
    const QPoint inside(442, 120);

    Drag mixed({QUrl("https://example.org/page"), QUrl::fromLocalFile("/tmp/b.txt"),
                QUrl::fromLocalFile("/tmp/a b.png")});
    QDragEnterEvent enter(inside, Qt::CopyAction | Qt::MoveAction, &mixed.mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(model->isDropTargeted());
    QDropEvent drop(inside, Qt::CopyAction | Qt::MoveAction, &mixed.mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_FALSE(model->isDropTargeted());
    ASSERT_EQ(shelved.size(), 1u);
    EXPECT_EQ(shelved[0], (std::vector<std::string>{"file:///tmp/b.txt", "file:///tmp/a%20b.png"}));

    Drag links({QUrl("https://example.org/a"), QUrl("mailto:someone@example.org")});
    QDragEnterEvent enterLinks(inside, Qt::CopyAction, &links.mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enterLinks);
    QDropEvent dropLinks(inside, Qt::CopyAction, &links.mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &dropLinks);
    EXPECT_FALSE(dropLinks.isAccepted());
    EXPECT_EQ(shelved.size(), 1u);
    EXPECT_FALSE(model->isDropTargeted());

    // A drag without URLs never targets the notch; leaving resets the state.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent enterText(inside, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enterText);
    EXPECT_FALSE(model->isDropTargeted());
    QDragLeaveEvent leaveText;
    QCoreApplication::sendEvent(window.get(), &leaveText);
    Drag file({QUrl::fromLocalFile("/tmp/c")});
    QDragEnterEvent enterFile(inside, Qt::CopyAction, &file.mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enterFile);
    EXPECT_TRUE(model->isDropTargeted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window.get(), &leave);
    EXPECT_FALSE(model->isDropTargeted());
}

}  // namespace
