# What the Windows build holds: the platform's Win32 half, the engine over it, the dialog
# program over the Win32 half of the user-interface platform, the setup program and the
# portable archive, and the Windows tests, which CTest runs under Wine (the toolchain file's
# emulator). Included by the top-level CMakeLists.txt when the target system is Windows.
enable_language(C RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/windows_resources.cmake)

add_subdirectory(platform)
add_subdirectory(engine)
add_subdirectory(ui)

# The setup program and the portable archive pack the programs, so they come after them.
include(${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake)

if(BRINDLECAST_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
