# The notch: its model, geometry, outline and controller (the core), and its windows' views: the root view,
# which hosts every feature's views, its shape and shadow, the edge light's window, the settings menu and the
# drop target.
nolta_core_sources(LaunchAtLogin.cpp NotchController.cpp NotchDrop.cpp NotchGeometry.cpp NotchModel.cpp NotchOutline.cpp
  ScreenMenu.cpp)
nolta_views(
  SOURCES NativeSettingsMenu.cpp NotchDropTarget.cpp NotchModelFacade.cpp NotchPath.cpp NotchShadow.cpp
    NotchShapeItem.cpp NotchWindowShape.cpp QtNotchViews.cpp Views.cpp NativeSettingsMenu.h NotchDropTarget.h
    NotchModelFacade.h NotchPath.h NotchShadow.h NotchShapeItem.h NotchWindowShape.h QmlNotchMetrics.h QtNotchViews.h
    Views.h
  QML NotchHeader.qml NotchRootView.qml NotchShape.qml OpenContent.qml SettingsMenu.qml
  STYLES NotchStyle.qml)
