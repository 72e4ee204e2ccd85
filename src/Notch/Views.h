#pragma once

#include "Notch/NotchViews.h"
#include "base/Color.h"
#include "ui/MenuPresenter.h"

#include <memory>

class QQmlEngine;
class QQuickItem;
class QVideoSink;

namespace nolta {

class NotchWindowShape;

// The QML content of the notch window and of the edge-light window, created into `parent`
// (the window's content item) and filling it. `presentMenu` shows its menus where Qt's popups cannot.
QQuickItem* createNotchRootView(QQmlEngine& engine, const NotchRootViewInputs& inputs, QQuickItem* parent,
                                MenuPresenter presentMenu = nullptr);
// Where the root view writes the shape it draws at this moment.
NotchWindowShape* windowShapeOf(const QQuickItem& rootView);
// Where the camera's frames go to be shown: the sink of the root view's one camera picture.
QVideoSink* cameraPictureSinkOf(const QQuickItem& rootView);
// `accessibility` (reduce motion) may be left out; the glow then always animates with its spring.
QQuickItem* createEdgeLightView(QQmlEngine& engine, std::shared_ptr<NotchModel> model, Color color,
                                QQuickItem* parent, const Accessibility* accessibility = nullptr);

}  // namespace nolta
