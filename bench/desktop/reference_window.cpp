// The reference of the desktop benchmark: the least a Qt Quick program showing the notch costs. One
// transparent, frameless window of the notch panel's size with the same surface format and graphics API as
// Nolta's, holding a black rectangle that grows to the open sheet's size and back when told so on standard
// input ("open", "close"), with Qt Quick's own animation, and a full-screen window whose band of rectangles
// fades in and out ("glow-on", "glow-off").
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QSurfaceFormat>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const char* notchQml = R"(
import QtQuick
Item {
    property bool open: false
    Rectangle {
        color: "black"
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.open ? 804 : 202
        height: parent.open ? 174 : 24
        Behavior on width { NumberAnimation { duration: 600; easing.type: Easing.OutCubic } }
        Behavior on height { NumberAnimation { duration: 600; easing.type: Easing.OutCubic } }
    }
}
)";

const char* glowQml = R"(
import QtQuick
Item {
    property bool lit: false
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#fff5e6"
        border.width: 120
        opacity: parent.lit ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 600 } }
    }
}
)";

std::unique_ptr<QQuickWindow> window(QQmlEngine& engine, const char* qml, QRect geometry, QQuickItem** root)
{
    auto window = std::make_unique<QQuickWindow>();
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                     | Qt::BypassWindowManagerHint);
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->setColor(Qt::transparent);
    window->setGeometry(geometry);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    *root = qobject_cast<QQuickItem*>(component.create());
    if (!*root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    (*root)->setParentItem(window->contentItem());
    (*root)->setSize(geometry.size());
    return window;
}

}  // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickItem* notch = nullptr;
    QQuickItem* glow = nullptr;
    auto notchWindow = window(engine, notchQml, QRect((1920 - 884) / 2, 0, 884, 24 + 190), &notch);
    auto glowWindow = window(engine, glowQml, QRect(0, 0, 1920, 1080), &glow);
    notchWindow->show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        const QByteArray command = QByteArray(line, int(n)).trimmed();
        if (command == "open" || command == "close") {
            notch->setProperty("open", command == "open");
        } else if (command == "glow-on") {
            glowWindow->show();
            glow->setProperty("lit", true);
        } else if (command == "glow-off") {
            glow->setProperty("lit", false);
        }
    });
    return app.exec();
}
