#include "platform/linux/qt/QtPanelFactory.h"

#include "platform/linux/qt/DragSensorWindow.h"
#include "platform/linux/qt/QtBandPanel.h"
#include "platform/linux/qt/QtPanel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <malloc.h>

namespace nolta {

namespace {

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
    // Its views clip only to upright rectangles (a scissor) and are drawn in their stacking order (see
    // below), so the window needs neither a depth nor a stencil buffer: Mesa's software rasteriser then
    // neither clears nor tests one for each frame. A clip turned or shaped otherwise would need the stencil.
    QSurfaceFormat format = window->format();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    window->setFormat(format);
    window->setColor(Qt::transparent);
    return window;
}

}  // namespace

QtPanelFactory::QtPanelFactory(std::shared_ptr<X11PanelStack> stack, bool onXWayland)
    : stack_(std::move(stack)), onXWayland_(onXWayland)
{
    prepareQtQuick();
}

void QtPanelFactory::prepareQtQuick()
{
    // What Qt Quick and Mesa read from the environment is set in main, before any thread starts.
    // Shapes and graphical effects render with OpenGL (Mesa's software rasteriser will do).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
}

QtPanelFactory::~QtPanelFactory() = default;

std::unique_ptr<Panel> QtPanelFactory::makeNotchPanel()
{
    auto window = makeQuickWindow();
    // A second after the last frame of an opening or closing, what its frames freed goes back to the
    // system; malloc keeps it otherwise.
    auto* settled = new QTimer(window.get());
    settled->setSingleShot(true);
    settled->setInterval(1000);
    QObject::connect(settled, &QTimer::timeout, [] { malloc_trim(0); });
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, settled, qOverload<>(&QTimer::start),
                     Qt::QueuedConnection);
    QQuickItem& place = *window->contentItem();
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::Notch, stack_, onXWayland_);
    panel->setInputTransparent(true);
    places_.addViewPlace(*panel, place);
    return panel;
}

std::unique_ptr<Panel> QtPanelFactory::makeSensorPanel(std::function<void()> onEnter)
{
    auto window = std::make_unique<DragSensorWindow>(std::move(onEnter));
    useAlphaChannel(*window);
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::Sensor, stack_);
    panel->setInputTransparent(false);  // it must receive drags
    return panel;
}

std::unique_ptr<Panel> QtPanelFactory::makeEdgeLightPanel()
{
    // Made after the notch's windows but, where showing order stacks, shown before them: below them for good.
    auto panel = std::make_unique<QtBandPanel>(edgeLightWindows, QtPanel::Level::EdgeLight, stack_,
                                               onXWayland_);
    panel->setInputTransparent(true);
    places_.addPicturePanel(*panel, *panel);
    return panel;
}

}  // namespace nolta
