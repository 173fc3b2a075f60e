# SPDX-License-Identifier: GPL-3.0-or-later
# brindlecast_install_manual_page(PAGE COMPONENT) installs the roff page PAGE (name.section)
# compressed, as Debian keeps manual pages, into the section's folder, as part of the
# installation component COMPONENT (the package it goes into).
include(GNUInstallDirs)

function(brindlecast_install_manual_page page component)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${page} > ${compressed}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(manual_page_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT ${component})
endfunction()
