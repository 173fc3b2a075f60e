# SPDX-License-Identifier: GPL-3.0-or-later
# The user-interface platform's portable code: message maps, the routing of commands and
# paint requests, the application object and the generic error report. Each user-interface
# half (qt/, win32/) compiles these into its own target along with its native code.
set(brindlecast_portable_ui_sources
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_map.cpp
)
