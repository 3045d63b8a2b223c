# `cmake --install` lays out the program folder as a user runs it: the
# executable with assets/ beside it, and the executable starts from there.
# On Windows with the window, Tidenbrief.exe stands beside it: the same
# program in the GUI subsystem (no console), while tessholm_alert.exe stays a
# console program. With the window, its module stands beside them too, and Qt
# is in the module alone: the executables load it only to open the window.
# Called with -DBUILD_DIR=… -DPREFIX=… -DEXPECTED_VERSION=… (-DEMULATOR=… runs a
# cross-built executable; -DWINDOW_PROGRAM=Tidenbrief when the build has it;
# -DWINDOW_MODULE=tessholm_window.so or .dll when the build has the window)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(programs tessholm_alert)
if(WINDOW_PROGRAM)
  list(APPEND programs ${WINDOW_PROGRAM})
endif()
set(files assets/tessholm_alert_logo.ico assets/tessholm_alert_logo.svg)
foreach(program ${programs})
  list(APPEND files ${program}${EXECUTABLE_SUFFIX})
endforeach()
if(WINDOW_MODULE)
  list(APPEND files ${WINDOW_MODULE})
endif()
foreach(file ${files})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "missing in the installed program folder: ${file}")
  endif()
endforeach()

# Qt, linked in (a static Qt leaves its class names) or loaded (its libraries' names).
function(contains_qt file result)
  file(STRINGS "${file}" qt_names REGEX "libQt6|QWidget" LIMIT_COUNT 1)
  set(${result} "${qt_names}" PARENT_SCOPE)
endfunction()
foreach(program ${programs})
  contains_qt("${PREFIX}/${program}${EXECUTABLE_SUFFIX}" qt_names)
  if(qt_names)
    message(FATAL_ERROR "${program}${EXECUTABLE_SUFFIX} contains or loads Qt: ${qt_names}")
  endif()
endforeach()
if(WINDOW_MODULE)
  contains_qt("${PREFIX}/${WINDOW_MODULE}" qt_names)
  if(NOT qt_names)
    message(FATAL_ERROR "${WINDOW_MODULE} shows no sign of Qt")
  endif()
endif()

# The subsystem field of a Windows executable's optional header: 2 GUI, 3 console.
function(windows_subsystem file result)
  file(READ "${file}" offset OFFSET 60 LIMIT 4 HEX)  # e_lfanew, little-endian
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" offset "${offset}")
  math(EXPR at "0x${offset} + 4 + 20 + 68")  # signature, file header, then the field
  file(READ "${file}" subsystem OFFSET ${at} LIMIT 2 HEX)
  set(${result} "${subsystem}" PARENT_SCOPE)
endfunction()
if(EXECUTABLE_SUFFIX STREQUAL ".exe")
  windows_subsystem("${PREFIX}/tessholm_alert.exe" subsystem)
  if(NOT subsystem STREQUAL "0300")
    message(FATAL_ERROR "tessholm_alert.exe is not a console program (subsystem ${subsystem})")
  endif()
  if(WINDOW_PROGRAM)
    windows_subsystem("${PREFIX}/${WINDOW_PROGRAM}.exe" subsystem)
    if(NOT subsystem STREQUAL "0200")
      message(FATAL_ERROR "${WINDOW_PROGRAM}.exe is not a GUI program (subsystem ${subsystem})")
    endif()
  endif()
endif()

# Each executable is the whole program: it knows the command line.
foreach(program ${programs})
  execute_process(COMMAND ${EMULATOR} "${PREFIX}/${program}${EXECUTABLE_SUFFIX}" --version
    RESULT_VARIABLE status OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT version STREQUAL EXPECTED_VERSION)
    message(FATAL_ERROR "installed ${program} says '${version}' (status ${status}), expected '${EXPECTED_VERSION}'")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
