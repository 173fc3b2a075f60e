# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages, one per installation component: `cpack -G DEB` in the build directory
# makes brindlecast-send_<version>_<arch>.deb (the command-line sender, which needs neither
# Qt nor a display, for benches without a desktop) and, where the dialog is built,
# brindlecast_<version>_<arch>.deb, each with its shared-library dependencies computed.
include(GNUInstallDirs)

set(brindlecast_packages send)
if(BRINDLECAST_BUILD_UI)
  list(APPEND brindlecast_packages dialog)
endif()
set(package_name_send brindlecast-send)
set(package_name_dialog brindlecast)

# Debian wants the changelog compressed to a reproducible file, and both in every package's
# own documentation folder.
set(compressed_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${compressed_changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/resources/doc/changelog > ${compressed_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/doc/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${compressed_changelog})
foreach(component ${brindlecast_packages})
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${package_name_${component}})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/doc/copyright ${compressed_changelog}
    DESTINATION ${doc_dir} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${brindlecast_packages})
set(CPACK_PACKAGE_NAME brindlecast)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brindlecast developers <developers@brindlecast.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_SEND_PACKAGE_NAME brindlecast-send)
set(CPACK_COMPONENT_SEND_DESCRIPTION "exact downloader of firmware and logic configuration text (command line)
Brindlecast frames the lines of a Motorola S-record (*.hex) or Altera tabular
text (*.ttf) file into a download stream and sends it to a local port (a
parallel or serial port, or an existing file) or over TCP to port 666 of a
networked device.
.
This package holds the command-line sender brindlecast-send for scripts, test
rigs and production lines. It checks the file before sending, sends to many
targets at once and logs every transfer; it needs no display.")

set(CPACK_DEBIAN_DIALOG_PACKAGE_NAME brindlecast)
set(CPACK_DEBIAN_DIALOG_PACKAGE_RECOMMENDS brindlecast-send)
set(CPACK_COMPONENT_DIALOG_DESCRIPTION "exact downloader of firmware and logic configuration text (dialog)
Brindlecast frames the lines of a Motorola S-record (*.hex) or Altera tabular
text (*.ttf) file into a download stream and sends it to a local port (a
parallel or serial port, or an existing file) or over TCP to port 666 of a
networked device.
.
This package holds the dialog program brindlecast: pick a file, name a target
and press Go!.")
include(CPack)
