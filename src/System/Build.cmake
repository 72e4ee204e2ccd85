# The system's short activities in the closed notch: the volume, the brightness and the charger (the core),
# and their views with their bridge, their painter for the closed notch at rest and their symbols.
nolta_core_sources(SystemActivity.cpp SystemDisplay.cpp)
nolta_views(
  SOURCES SystemActivityPainter.cpp SystemDisplayFacade.cpp SystemActivityGeometry.h SystemActivityPainter.h
    SystemDisplayFacade.h
  QML BrightnessActivityView.qml LevelBar.qml PowerActivityView.qml SymbolPicture.qml SystemActivitySides.qml
    SystemActivityView.qml VolumeActivityView.qml
  STYLES SystemStyle.qml)
if(COMMAND nolta_ui_aliases)
  set(NOLTA_SYSTEM_ICONS battery bolt.fill speaker.slash.fill speaker.wave.0.fill speaker.wave.1.fill
    speaker.wave.2.fill speaker.wave.3.fill sun.max.fill)
  list(TRANSFORM NOLTA_SYSTEM_ICONS PREPEND ${CMAKE_CURRENT_LIST_DIR}/icons/)
  list(TRANSFORM NOLTA_SYSTEM_ICONS APPEND .svg)
  nolta_ui_aliases("icons/" ${NOLTA_SYSTEM_ICONS})
  qt_target_qml_sources(nolta_ui RESOURCES ${NOLTA_SYSTEM_ICONS})
endif()
