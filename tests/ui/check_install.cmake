# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build in BUILD_DIR under PREFIX and checks that the program, its desktop entry
# and both icons land where a Linux desktop looks for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/brindlecast share/applications/brindlecast.desktop
             share/icons/hicolor/16x16/apps/brindlecast.png
             share/icons/hicolor/32x32/apps/brindlecast.png)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
if(IS_DIRECTORY "${PREFIX}/bin/brindlecast" OR NOT EXISTS "${PREFIX}/bin/brindlecast")
  message(FATAL_ERROR "bin/brindlecast is not a program")
endif()

file(READ "${PREFIX}/share/applications/brindlecast.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=brindlecast" "Icon=brindlecast")
  string(FIND "${entry}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
