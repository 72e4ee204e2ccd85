/*
 * Checks the size, colours and pressed look of two QML button styles. Each test builds one button
 * from a QML snippet with load(), sends it a press and a release with mouse(), and advances the
 * fixture's animations to compare the scale on the way or at rest.
 */
#include "ViewFixture.h"
#include "base/Spring.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QSignalSpy>

using namespace nolta;
using namespace nolta::testing;

namespace {

struct ButtonStylesTest : ViewFixture {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* button = nullptr;

    void SetUp() override
    {
        ViewFixture::SetUp();
        window = makeWindow(0, 0, 200, 100);
        // Must be set before load(), whose snippets import the Nolta module.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void TearDown() override
    {
        // setParentItem() sets only the visual parent, so the test still owns the button. It goes
        // before the window that shows it and before the fixture is torn down.
        delete button;
        window.reset();
        ViewFixture::TearDown();
    }

    void load(const QByteArray& qml)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Nolta\n" + qml, QUrl());
        button = qobject_cast<QQuickItem*>(component.create());
        ASSERT_NE(button, nullptr) << component.errorString().toStdString();
        button->setParentItem(window->contentItem());
        button->setPosition({50, 30});
    }

    void mouse(QEvent::Type type)
    {
        // Aims at the button's centre: a 26 × 26 button placed at (50, 30) is hit at (63, 43).
        const QPointF at = button->mapToScene({button->width() / 2, button->height() / 2});
        // The last button argument is the state after the event, so a release reports no button
        // held.
        QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    }
};

TEST_F(ButtonStylesTest, PressableShrinksItsLabelWithASpringAndClicks)
{
    load("PressableStyle { pressedScale: 0.88; contentItem: Rectangle { implicitWidth: 26; implicitHeight: 26 } }");
    QSignalSpy clicks(button, SIGNAL(clicked()));
    EXPECT_EQ(button->width(), 26);

    mouse(QEvent::MouseButtonPress);
    const Spring spring(0.22, 1);
    for (int i = 1; i <= 5; ++i) {
        animations.advance(0.016);
        // The full shrink is 1 - 0.88 = 0.12, and the spring's progress from 0 to 1 says how much
        // of it has been applied.
        EXPECT_NEAR(button->scale(), 1 - 0.12 * spring.advanced({0, 0}, 1, i * 0.016).value, 1e-6);
    }
    settle(button);
    EXPECT_DOUBLE_EQ(button->scale(), 0.88);

    mouse(QEvent::MouseButtonRelease);
    settle(button);
    EXPECT_DOUBLE_EQ(button->scale(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonStylesTest, PillIsACapsuleThatBrightensAndShrinksWhilePressed)
{
    load("PillButtonStyle { text: \"Ablage leeren\" }");
    EXPECT_EQ(button->height(), 22);
    QQuickItem* label = button->property("contentItem").value<QQuickItem*>();
    QQuickItem* capsule = button->property("background").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(capsule, nullptr);
    // The label's width plus 20 points of padding in total.
    EXPECT_DOUBLE_EQ(button->width(), label->implicitWidth() + 20);
    // Half of the height of 22, which makes the ends full semicircles.
    EXPECT_DOUBLE_EQ(capsule->property("radius").toDouble(), 11);
    EXPECT_EQ(label->property("font").value<QFont>().pixelSize(), 11);
    EXPECT_EQ(label->property("font").value<QFont>().weight(), QFont::DemiBold);
    EXPECT_NEAR(label->property("color").value<QColor>().alphaF(), 0.85, 0.01);
    EXPECT_NEAR(capsule->property("color").value<QColor>().alphaF(), 0.12, 0.01);

    mouse(QEvent::MouseButtonPress);
    // Scale and colour are compared at rest here, so only their end values matter, not the path.
    settle(button);
    EXPECT_DOUBLE_EQ(button->scale(), 0.94);
    EXPECT_NEAR(capsule->property("color").value<QColor>().alphaF(), 0.22, 0.01);
    mouse(QEvent::MouseButtonRelease);
    settle(button);
    EXPECT_DOUBLE_EQ(button->scale(), 1);
    EXPECT_NEAR(capsule->property("color").value<QColor>().alphaF(), 0.12, 0.01);
}

}  // namespace
