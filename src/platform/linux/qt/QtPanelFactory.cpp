#include "platform/linux/qt/QtPanelFactory.h"

#include "platform/linux/qt/DragSensorWindow.h"
#include "platform/linux/qt/QtPanel.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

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
    window->setColor(Qt::transparent);
    return window;
}

}  // namespace

QtPanelFactory::QtPanelFactory(std::shared_ptr<X11PanelStack> stack) : stack_(std::move(stack))
{
    // Shapes and graphical effects render with OpenGL (Mesa's software rasteriser will do).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
}

QtPanelFactory::~QtPanelFactory() = default;

std::unique_ptr<Panel> QtPanelFactory::makeNotchPanel()
{
    auto panel = std::make_unique<QtPanel>(makeQuickWindow(), QtPanel::Level::Notch, stack_);
    panel->setIgnoresMouseEvents(true);
    return panel;
}

std::unique_ptr<Panel> QtPanelFactory::makeSensorPanel(std::function<void()> onEnter)
{
    auto window = std::make_unique<DragSensorWindow>(std::move(onEnter));
    useAlphaChannel(*window);
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::Sensor, stack_);
    panel->setIgnoresMouseEvents(false);  // it must receive drags
    return panel;
}

std::unique_ptr<Panel> QtPanelFactory::makeEdgeLightPanel()
{
    auto window = makeQuickWindow();
    // Two full-screen blurs are worth their memory only while the ring light shows.
    window->setPersistentGraphics(false);
    window->setPersistentSceneGraph(false);
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::EdgeLight, stack_);
    panel->setIgnoresMouseEvents(true);
    return panel;
}

QQuickWindow* QtPanelFactory::quickWindow(Panel& panel)
{
    auto* qt = dynamic_cast<QtPanel*>(&panel);
    return qt ? qobject_cast<QQuickWindow*>(&qt->window()) : nullptr;
}

}  // namespace nolta
