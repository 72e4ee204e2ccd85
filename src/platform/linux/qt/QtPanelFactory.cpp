#include "platform/linux/qt/QtPanelFactory.h"

#include "platform/linux/qt/DragSensorWindow.h"
#include "platform/linux/qt/QtBandPanel.h"
#include "platform/linux/qt/QtPanel.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

xcb_atom_t internedAtom(xcb_connection_t* c, const char* name)
{
    xcb_atom_t atom = XCB_NONE;
    if (auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

std::string windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::string value;
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, 64);
    if (auto* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     std::size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return value;
}

// The name the X window manager gives itself on its check window; empty without one.
std::string windowManagerName()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    const xcb_screen_t* screen = c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data : nullptr;
    if (!screen) {
        return {};
    }
    const xcb_atom_t check = internedAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::string child = windowProperty(c, screen->root, check, XCB_ATOM_WINDOW);
    if (check == XCB_NONE || child.size() != sizeof(xcb_window_t)) {
        return {};
    }
    xcb_window_t wm = XCB_NONE;
    std::memcpy(&wm, child.data(), sizeof wm);
    return windowProperty(c, wm, internedAtom(c, "_NET_WM_NAME"), internedAtom(c, "UTF8_STRING"));
}

// mutter and KWin pass X input shapes on to where they send clicks; wlroots' and weston's window managers
// hand an X window every click over its whole area.
bool compositorTakesInputShapes()
{
    const std::string name = windowManagerName();
    return name == "GNOME Shell" || name == "Mutter" || name == "KWin";
}

}  // namespace

QtPanelFactory::QtPanelFactory(std::shared_ptr<X11PanelStack> stack, bool onXWayland)
    : stack_(std::move(stack)), onXWayland_(onXWayland), notchKeepsToDrawn_(onXWayland && !compositorTakesInputShapes())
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
    auto panel = std::make_unique<QtPanel>(std::move(window), QtPanel::Level::Notch, stack_, notchKeepsToDrawn_);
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
