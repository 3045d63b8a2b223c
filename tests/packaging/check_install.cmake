# `cmake --install` lays out the program folder as a user runs it: the
# executable with assets/ beside it, and the executable starts from there.
# Called with -DBUILD_DIR=… -DPREFIX=… -DEXPECTED_VERSION=… (-DEMULATOR=… runs a cross-built executable)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file tessholm_alert${EXECUTABLE_SUFFIX} assets/tessholm_alert_logo.ico assets/tessholm_alert_logo.svg)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "missing in the installed program folder: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} "${PREFIX}/tessholm_alert${EXECUTABLE_SUFFIX}" --version
  RESULT_VARIABLE status OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT version STREQUAL EXPECTED_VERSION)
  message(FATAL_ERROR "installed program says '${version}' (status ${status}), expected '${EXPECTED_VERSION}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
