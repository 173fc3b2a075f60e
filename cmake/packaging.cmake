# The Debian package of both programs: `cpack -G DEB` in the build directory makes
# brindlecast_<version>_amd64.deb with its shared-library dependencies computed.
include(GNUInstallDirs)

set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/brindlecast)
install(FILES ${PROJECT_SOURCE_DIR}/resources/doc/copyright DESTINATION ${package_doc_dir})
# Debian wants the changelog compressed to a reproducible file.
set(compressed_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${compressed_changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/resources/doc/changelog > ${compressed_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/doc/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${compressed_changelog})
install(FILES ${compressed_changelog} DESTINATION ${package_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlecast)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brindlecast developers <developers@brindlecast.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact downloader of firmware and logic configuration text")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brindlecast frames the lines of a Motorola S-record (*.hex) or Altera tabular
text (*.ttf) file into a download stream and sends it to a local port (a
parallel or serial port, or an existing file) or over TCP to port 666 of a
networked device.
.
The package holds the dialog program brindlecast and the command-line sender
brindlecast-send for scripts, test rigs and production lines.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
