#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace nolta::testing {

// What a QML expression over the module's declarations gives, as the views read it:
// `styleValue(engine, "MusicStyle.artworkSize")`, `styleValue(engine, "ShelfStyle.rowWidth(2)")`. Tests take
// the sizes they expect from there instead of writing them again.
inline double styleValue(QQmlEngine& engine, const char* expression)
{
    // Where the module's QML files are, as the views' engine is told before it loads a view.
    const QString moduleRoot = QStringLiteral("qrc:/qt/qml");
    if (!engine.importPathList().contains(moduleRoot)) {
        engine.addImportPath(moduleRoot);
    }
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQml\nimport Nolta\nQtObject { readonly property var value: ") + expression +
                          " }",
                      QUrl(QStringLiteral("qrc:/nolta/tests/StyleValue.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_NE(object, nullptr) << expression << ": " << component.errorString().toStdString();
    const QVariant value = object ? object->property("value") : QVariant();
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    EXPECT_TRUE(isNumber) << expression << " is no number";
    return number;
}

}  // namespace nolta::testing
