# The mirror: the camera and the edge light's glow (the core), and its views with their bridge: the camera
# facade and the glow as a picture.
nolta_core_sources(Camera.cpp EdgeGlow.cpp)
nolta_views(
  SOURCES CameraFacade.cpp EdgeGlowImageProvider.cpp CameraFacade.h EdgeGlowImageProvider.h
  QML CameraPreview.qml EdgeLightView.qml MirrorView.qml
  STYLES MirrorStyle.qml)
