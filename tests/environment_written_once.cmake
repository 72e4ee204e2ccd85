# Fails when a source of the program or the relay changes the process environment anywhere but in main, which
# does it before the first thread starts (setenv while another thread reads it crashes).
set(writer "${SOURCE_DIR}/src/main.cpp")
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/relay/*.h ${SOURCE_DIR}/relay/*.cpp
  ${SOURCE_DIR}/relay/*.c)
foreach(file ${sources})
  if(file STREQUAL writer)
    continue()
  endif()
  file(STRINGS ${file} writes REGEX "(^|[^A-Za-z_])(q?(set|put|unset)env|clearenv|g_(setenv|unsetenv))[ \t]*\\(")
  if(writes)
    message(FATAL_ERROR "${file} changes the environment: ${writes}")
  endif()
endforeach()
message(STATUS "the environment is written in ${writer} only")
