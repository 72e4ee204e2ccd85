#include "platform/linux/qt/PointerMoveCoalescer.h"

#include "QtTestApplication.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointingDevice>
#include <QWindow>

#include <string>
#include <vector>

using namespace nolta;
using namespace nolta::testing;

namespace {

// Records the pointer events it is handed, as "move x" or "press x".
struct RecordingWindow final : QWindow {
    std::vector<std::string> seen;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress) {
            const auto* m = static_cast<QMouseEvent*>(e);
            seen.push_back((e->type() == QEvent::MouseMove ? "move " : "press ") + std::to_string(int(m->position().x())));
        }
        return QWindow::event(e);
    }
};

// A mouse of the test's own: Qt's default one would outlive the application object of the test program.
const QPointingDevice& mouse()
{
    static QPointingDevice* device = new QPointingDevice("test mouse", 1, QInputDevice::DeviceType::Mouse,
                                                         QPointingDevice::PointerType::Generic,
                                                         QInputDevice::Capability::Position, 1, 3);
    return *device;
}

void send(QWindow& window, QEvent::Type type, int x)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, 5), QPointF(x, 5), QPointF(x, 5), button, button, Qt::NoModifier, &mouse());
    QCoreApplication::sendEvent(&window, &event);
}

TEST(PointerMoveCoalescerTest, AMoveAfterAPauseGoesAtOnceLaterOnesOfTheRefreshAsTheirLastAndAPressFlushesFirst)
{
    qtTestApplication();
    RecordingWindow window;
    new PointerMoveCoalescer(window);

    send(window, QEvent::MouseMove, 1);
    EXPECT_EQ(window.seen, (std::vector<std::string>{"move 1"}));
    send(window, QEvent::MouseMove, 2);
    send(window, QEvent::MouseMove, 3);
    EXPECT_EQ(window.seen.size(), 1u);
    ASSERT_TRUE(processEventsUntil([&] { return window.seen.size() == 2; }));
    EXPECT_EQ(window.seen.back(), "move 3");

    // Still within a run of moves: the next one waits, and a press hands it over before itself.
    send(window, QEvent::MouseMove, 4);
    send(window, QEvent::MouseButtonPress, 5);
    EXPECT_EQ(window.seen, (std::vector<std::string>{"move 1", "move 3", "move 4", "press 5"}));

    // The run ends once a refresh passes without moves; the next move goes at once again.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    send(window, QEvent::MouseMove, 6);
    EXPECT_EQ(window.seen.back(), "move 6");
}

}  // namespace
