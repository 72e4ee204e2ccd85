# nolta_ui: the QML module "Nolta". This file adds what every view shares: the animation driver (springs,
# timelines), the blended materials, the sheet's look that menus and buttons share (SheetLook), the menus'
# style and where they show, symbols, button styles, the way a model's value or a constant reaches QML in one
# line (ModelObservation.h, QmlConstants.h) and the view environment.
# Each feature adds its own views, style and bridge with nolta_views() from its folder's Build.cmake.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Multimedia Qml Quick Svg Widgets)

set(NOLTA_UI_DIR ${CMAKE_CURRENT_LIST_DIR})
set(NOLTA_UI_SOURCES
  AnimatedValue.cpp BlendedMaterials.cpp MenuPresenter.cpp NotchMenuStyle.cpp RasterOverlay.cpp SymbolImageProvider.cpp
  Timeline.cpp
  ViewEnvironment.cpp AnimatedValue.h BlendedMaterials.h MenuPresenter.h ModelObservation.h NotchMenuStyle.h
  QmlConstants.h RasterOverlay.h SheetLook.h SymbolImageProvider.h Timeline.h ViewEnvironment.h)
list(TRANSFORM NOLTA_UI_SOURCES PREPEND ${NOLTA_UI_DIR}/)
set(NOLTA_UI_QML HelpTip.qml PillButtonStyle.qml PressableStyle.qml SymbolImage.qml)
list(TRANSFORM NOLTA_UI_QML PREPEND ${NOLTA_UI_DIR}/)
set(NOLTA_UI_ICONS
  backward.fill circle.cutout circle.fill forward.fill gearshape.fill lightbulb.fill lightbulb music.note pause.fill
  person.crop.circle play.fill tray.and.arrow.down.fill tray.and.arrow.down video.badge.exclamationmark
  video.slash.fill xmark)
list(TRANSFORM NOLTA_UI_ICONS PREPEND ${NOLTA_UI_DIR}/icons/)
list(TRANSFORM NOLTA_UI_ICONS APPEND .svg)

# In the module the views of every folder sit side by side under their own names.
function(nolta_ui_aliases prefix)
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${prefix}${name})
  endforeach()
endfunction()
nolta_ui_aliases("" ${NOLTA_UI_QML})
nolta_ui_aliases("icons/" ${NOLTA_UI_ICONS})

qt_add_library(nolta_ui STATIC)
set_target_properties(nolta_ui PROPERTIES AUTOMOC ON)
qt_add_qml_module(nolta_ui
  URI Nolta
  VERSION 1.0
  RESOURCE_PREFIX /qt/qml
  OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/ui/Nolta
  NO_PLUGIN
  SOURCES ${NOLTA_UI_SOURCES}
  QML_FILES ${NOLTA_UI_QML}
  RESOURCES ${NOLTA_UI_ICONS})
target_include_directories(nolta_ui PUBLIC ${PROJECT_SOURCE_DIR}/src PRIVATE ${NOLTA_UI_DIR})
target_link_libraries(nolta_ui PUBLIC nolta_core Qt6::Core Qt6::Gui Qt6::Multimedia Qt6::Qml Qt6::Quick Qt6::Svg
  Qt6::Widgets)
# Quick Shapes, the Qt5Compat graphical effects and QtMultimedia's VideoOutput are QML imports, loaded at run time.

# A feature's views, named relative to its folder (called from the folder's Build.cmake): SOURCES, its bridge
# to QML (C++ with Qt); QML, its views; STYLES, its style singletons, the views' own sizes, texts and timings.
function(nolta_views)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "SOURCES;QML;STYLES")
  foreach(list SOURCES QML STYLES)
    list(TRANSFORM arg_${list} PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
  endforeach()
  target_sources(nolta_ui PRIVATE ${arg_SOURCES})
  # The module's type registrations include the headers of its QML types by their names alone.
  target_include_directories(nolta_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  set_source_files_properties(${arg_STYLES} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  nolta_ui_aliases("" ${arg_QML} ${arg_STYLES})
  qt_target_qml_sources(nolta_ui QML_FILES ${arg_QML} ${arg_STYLES})
endfunction()
