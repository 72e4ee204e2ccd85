#pragma once

#include "System/SystemDisplay.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

// SystemDisplay as QML sees it: whether an activity shows, and the one shown (kept while it fades out).
// While the closed notch paints it without the scene, the scene's copy stays as it was and only `latest`
// moves on; when the scene takes over again it gets the latest at once.
class SystemDisplayFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY activityChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY activityChanged)
    Q_PROPERTY(double barFill READ barFill NOTIFY activityChanged)
    Q_PROPERTY(bool overdriven READ overdriven NOTIFY activityChanged)
    Q_PROPERTY(bool charging READ charging NOTIFY activityChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY activityChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY activityChanged)

public:
    explicit SystemDisplayFacade(std::shared_ptr<SystemDisplay> display, QObject* parent = nullptr);

    bool showing() const { return showing_; }
    QString kind() const { return kindName(shown_.kind); }
    QString symbol() const { return QString::fromStdString(shown_.symbolName()); }
    double barFill() const { return shown_.barFill(); }
    bool overdriven() const { return shown_.overdriven(); }
    bool charging() const { return shown_.charging; }
    QString percentText() const { return percentText(shown_); }
    QString accessibleName() const { return QString::fromStdString(shown_.accessibleName()); }

    // The activity as the scene shows it, and as it is now.
    const SystemActivity& shown() const { return shown_; }
    const SystemActivity& latest() const { return latest_; }
    // Set while the activity is painted without the scene.
    void setPainted(bool painted);

    static QString kindName(SystemActivity::Kind kind);
    static QString percentText(const SystemActivity& activity);

    const std::shared_ptr<SystemDisplay>& display() const { return display_; }

signals:
    void showingChanged();
    void activityChanged();
    void latestChanged();

private:
    void update();

    std::shared_ptr<SystemDisplay> display_;
    std::shared_ptr<int> alive_ = std::make_shared<int>();
    bool showing_ = false;
    bool painted_ = false;
    SystemActivity shown_;
    SystemActivity latest_;
};

}  // namespace nolta
