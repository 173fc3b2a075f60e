# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows build holds: the platform's Win32 half, the engine over it, brindlecast-send,
# the dialog program over the Win32 half of the user-interface platform, the setup program and
# the portable archive, and the Windows tests, which CTest runs under Wine (the toolchain
# file's emulator). Included by the top-level CMakeLists.txt when the target system is
# Windows.
enable_language(C RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/windows_resources.cmake)

# CLI11 and nlohmann-json are header-only Debian packages: the Windows build takes their two
# folders from the host's /usr/include through links in a folder of its own, since the rest
# of /usr/include belongs to the host's C library.
set(header_only_include "${CMAKE_BINARY_DIR}/header-only-include")
file(MAKE_DIRECTORY "${header_only_include}")
foreach(folder CLI nlohmann)
  if(NOT IS_DIRECTORY "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: run tools/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${header_only_include}/${folder}" SYMBOLIC)
endforeach()
foreach(library CLI11::CLI11 nlohmann_json::nlohmann_json)
  add_library(${library} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${library} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${header_only_include}")
endforeach()

add_subdirectory(platform)
add_subdirectory(engine)
add_subdirectory(send/check)
add_subdirectory(send/convert)
add_subdirectory(send)
add_subdirectory(ui)
add_subdirectory(bench/windows)

# The setup program and the portable archive pack the programs, so they come after them.
include(${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake)

if(BRINDLECAST_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
