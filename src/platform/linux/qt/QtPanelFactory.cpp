#include "platform/linux/qt/QtPanelFactory.h"

#include "platform/linux/qt/DragSensorWindow.h"
#include "platform/linux/qt/NotchShapeRegion.h"
#include "platform/linux/qt/PropertyWatcher.h"
#include "platform/linux/qt/QtPanel.h"
#include "ui/Views.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace nolta {

namespace {

// The closed notch's radii: the drag sensor covers exactly that shape.
constexpr double closedTopRadius = 6;
constexpr double closedBottomRadius = 10;

void useAlphaChannel(QWindow& window)
{
    QSurfaceFormat format = window.format();
    format.setAlphaBufferSize(8);
    window.setFormat(format);
}

std::unique_ptr<QQuickWindow> makeQuickWindow()
{
    auto window = std::make_unique<QQuickWindow>();
    useAlphaChannel(*window);
    window->setColor(Qt::transparent);
    return window;
}

// What the root view draws at this moment, as it publishes it.
QRegion drawnNotch(const QQuickItem& root)
{
    const QRectF frame(root.property("shapeX").toDouble(), 0, root.property("shapeWidth").toDouble(),
                       root.property("shapeHeight").toDouble());
    return notchShapeRegion(frame, root.property("shapeTopRadius").toDouble(),
                            root.property("shapeBottomRadius").toDouble());
}

}  // namespace

QtPanelFactory::QtPanelFactory(std::shared_ptr<X11PanelStack> stack, LoginItems& loginItems,
                               const Accessibility& accessibility)
    : stack_(std::move(stack)), loginItems_(loginItems), accessibility_(accessibility)
{
    // Shapes and graphical effects render with OpenGL (Mesa's software rasteriser will do).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    engine_ = std::make_unique<QQmlEngine>();
}

QtPanelFactory::~QtPanelFactory() = default;

std::unique_ptr<Panel> QtPanelFactory::makeNotchPanel(const NotchRootViewInputs& inputs)
{
    auto window = makeQuickWindow();
    QQuickWindow* quick = window.get();
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::Notch, stack_);
    panel->setIgnoresMouseEvents(true);

    NotchRootViewInputs complete = inputs;
    if (!complete.loginItems) {
        complete.loginItems = &loginItems_;
    }
    if (!complete.accessibility) {
        complete.accessibility = &accessibility_;
    }
    QQuickItem* root = createNotchRootView(*engine_, complete, quick->contentItem());
    if (root) {
        QtPanel* raw = panel.get();
        new PropertyWatcher(root, {"shapeX", "shapeWidth", "shapeHeight", "shapeTopRadius", "shapeBottomRadius"},
                            [raw] { raw->updateShape(); }, &panel->context());
        panel->setDrawnRegion([root = QPointer<QQuickItem>(root)] { return root ? drawnNotch(*root) : QRegion(); });
    }
    return panel;
}

std::unique_ptr<Panel> QtPanelFactory::makeSensorPanel(std::function<void()> onEnter)
{
    auto window = std::make_unique<DragSensorWindow>(std::move(onEnter));
    useAlphaChannel(*window);
    QWindow* raw = window.get();
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::Sensor, stack_);
    panel->setIgnoresMouseEvents(false);  // it must receive drags
    // It covers the closed notch exactly: without a compositor it takes the closed shape.
    panel->setDrawnRegion([raw] {
        return notchShapeRegion(QRectF(0, 0, raw->width(), raw->height()), closedTopRadius, closedBottomRadius);
    });
    return panel;
}

std::unique_ptr<Panel> QtPanelFactory::makeEdgeLightPanel(std::shared_ptr<NotchModel> model, Color color)
{
    auto window = makeQuickWindow();
    QQuickWindow* quick = window.get();
    // Two full-screen blurs are worth their memory only while the ring light shows.
    quick->setPersistentGraphics(false);
    quick->setPersistentSceneGraph(false);
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::EdgeLight, stack_);
    panel->setIgnoresMouseEvents(true);
    createEdgeLightView(*engine_, std::move(model), color, quick->contentItem(), &accessibility_);
    panel->setDrawnRegion([quick] {
        const QRect all(0, 0, quick->width(), quick->height());
        return QRegion(all) - QRegion(all.adjusted(edgeGlowDepth, edgeGlowDepth, -edgeGlowDepth, -edgeGlowDepth));
    });
    return panel;
}

}  // namespace nolta
