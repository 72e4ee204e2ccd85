#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

class Accessibility;

// The desktop settings the views follow. The desktop sends no change notice, so the views refresh it
// when an animated change begins.
class ViewEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    explicit ViewEnvironment(const Accessibility* accessibility, QObject* parent = nullptr);

    bool reduceMotion() const { return reduceMotion_; }
    Q_INVOKABLE void refresh();

signals:
    void reduceMotionChanged();

private:
    const Accessibility* accessibility_;
    bool reduceMotion_ = false;
};

}  // namespace nolta
