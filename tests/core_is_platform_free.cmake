# Fails when a core source includes a platform header, the core links a platform library, or a file under
# platform/ or base/ includes a feature's header (ports and adapters speak in their own terms only).
set(forbidden "Qt|Q[A-Z][A-Za-z]+>|xcb|X11|dbus|pulse|glib|gio|playerctl|curl")
if(LINK_LIBRARIES MATCHES "${forbidden}")
  message(FATAL_ERROR "nolta_core links a platform library: ${LINK_LIBRARIES}")
endif()
file(GLOB sources
  ${SOURCE_DIR}/base/* ${SOURCE_DIR}/Notch/*.h ${SOURCE_DIR}/Notch/*.cpp
  ${SOURCE_DIR}/Music/*.h ${SOURCE_DIR}/Music/*.cpp ${SOURCE_DIR}/Audio/*.h ${SOURCE_DIR}/Audio/*.cpp
  ${SOURCE_DIR}/Shelf/*.h ${SOURCE_DIR}/Shelf/*.cpp
  ${SOURCE_DIR}/Mirror/*.h ${SOURCE_DIR}/Mirror/*.cpp ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/NoltaLog.*)
foreach(file ${sources})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    # Angle brackets or quotes alike: "QtCore/qobject.h" and "xcb/xcb.h" find the system's headers too.
    if(line MATCHES "[<\"](\\.\\./)*(Q[A-Za-z]+|xcb/|X11/|dbus|pulse/|glib|gio/|playerctl|curl/)"
       OR line MATCHES "[<\"]([^<>\"]*/)?(platform/linux/|ui/)")
      message(FATAL_ERROR "${file} includes a platform header: ${line}")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE featureless ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/base/*.h ${SOURCE_DIR}/base/*.cpp)
foreach(file ${featureless})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "[<\"](\\.\\./)*(Notch|Music|Audio|Shelf|Mirror|ui)/")
      message(FATAL_ERROR "${file} includes a feature header: ${line}")
    endif()
  endforeach()
endforeach()
message(STATUS "core is platform-free (${LINK_LIBRARIES})")
