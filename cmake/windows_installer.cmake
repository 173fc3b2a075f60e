# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages, both part of the default build and written into the build directory:
# the setup program brindlecast-<version>-setup.exe, made by NSIS from
# resources/windows/installer.nsi, and the portable brindlecast-<version>-windows-x64.zip.
# Both hold the two programs stripped of their debugging information. Included by
# windows_build.cmake after the programs' own targets are defined.
find_program(MAKENSIS makensis REQUIRED)

set(windows_package_stem brindlecast-${PROJECT_VERSION})
set(windows_setup "${CMAKE_BINARY_DIR}/${windows_package_stem}-setup.exe")
set(windows_zip "${CMAKE_BINARY_DIR}/${windows_package_stem}-windows-x64.zip")
set(windows_zip_files brindlecast.exe brindlecast-send.exe readme.txt LICENSE.txt)
set(windows_package_dir "${CMAKE_BINARY_DIR}/windows-packages")
set(package_resources "${PROJECT_SOURCE_DIR}/resources/windows")

set(packaged_dialog brindlecast)
set(packaged_send brindlecast-send)

add_custom_command(
  OUTPUT "${windows_package_dir}/brindlecast.exe" "${windows_package_dir}/brindlecast-send.exe"
  COMMAND "${CMAKE_STRIP}" -o "${windows_package_dir}/brindlecast.exe"
          $<TARGET_FILE:${packaged_dialog}>
  COMMAND "${CMAKE_STRIP}" -o "${windows_package_dir}/brindlecast-send.exe"
          $<TARGET_FILE:${packaged_send}>
  DEPENDS ${packaged_dialog} ${packaged_send}
  COMMENT "Stripping the programs for the Windows packages"
  VERBATIM)
configure_file("${package_resources}/readme.txt.in" "${windows_package_dir}/readme.txt" @ONLY
               NEWLINE_STYLE CRLF)
# The licence, with the line ends Windows' own viewers expect; the setup program shows it on a
# page of its own.
configure_file("${PROJECT_SOURCE_DIR}/LICENSE" "${windows_package_dir}/LICENSE.txt" @ONLY
               NEWLINE_STYLE CRLF)

# The programs' own icon, from the same generator as their resources.
set(setup_icon_dir "${windows_package_dir}/icon")
set(resource_generator "${PROJECT_SOURCE_DIR}/resources/make_windows_resources.py")
add_custom_command(
  OUTPUT "${setup_icon_dir}/brindlecast-setup.ico"
  COMMAND Python3::Interpreter "${resource_generator}" --version ${PROJECT_VERSION}
          --program brindlecast-setup --description "Brindlecast setup"
          --output-dir "${setup_icon_dir}"
  DEPENDS "${resource_generator}" "${PROJECT_SOURCE_DIR}/resources/icon/128/16.png"
          "${PROJECT_SOURCE_DIR}/resources/icon/128/32.png"
  COMMENT "Writing the setup program's icon"
  VERBATIM)

add_custom_command(
  OUTPUT "${windows_setup}"
  COMMAND "${MAKENSIS}" -V2 -WX -INPUTCHARSET UTF8 "-DVERSION=${PROJECT_VERSION}"
          "-DPROGRAM_DIR=${windows_package_dir}"
          "-DICON=${setup_icon_dir}/brindlecast-setup.ico" "-DOUTPUT=${windows_setup}"
          "${package_resources}/installer.nsi"
  DEPENDS "${package_resources}/installer.nsi" "${windows_package_dir}/LICENSE.txt"
          "${windows_package_dir}/brindlecast.exe"
          "${windows_package_dir}/brindlecast-send.exe" "${setup_icon_dir}/brindlecast-setup.ico"
  COMMENT "Building ${windows_package_stem}-setup.exe with NSIS"
  VERBATIM)

add_custom_command(
  OUTPUT "${windows_zip}"
  COMMAND "${CMAKE_COMMAND}" -E rm -f "${windows_zip}"
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${windows_zip}" --format=zip ${windows_zip_files}
  DEPENDS "${windows_package_dir}/brindlecast.exe" "${windows_package_dir}/brindlecast-send.exe"
          "${windows_package_dir}/readme.txt" "${windows_package_dir}/LICENSE.txt"
  WORKING_DIRECTORY "${windows_package_dir}"
  COMMENT "Packing ${windows_package_stem}-windows-x64.zip"
  VERBATIM)

add_custom_target(windows_packages ALL DEPENDS "${windows_setup}" "${windows_zip}")
