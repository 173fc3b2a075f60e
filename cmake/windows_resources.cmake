# SPDX-License-Identifier: GPL-3.0-or-later
# Windows resources of a program, written at build time by resources/make_windows_resources.py
# from the dialog templates, the string table, the icons and the version, and compiled by
# windres into an object library that executables link.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(brindlecast_resource_dir "${CMAKE_CURRENT_LIST_DIR}/../resources")
get_filename_component(brindlecast_resource_dir "${brindlecast_resource_dir}" ABSOLUTE)

# brindlecast_windows_resources(LIBRARY PROGRAM name VERSION 1.0.0.2 DESCRIPTION text [CONSOLE])
# CONSOLE: a console program, with the icon, version and manifest but no dialogs or strings.
function(brindlecast_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CONSOLE" "PROGRAM;VERSION;DESCRIPTION" "")
  set(console_option "")
  if(arg_CONSOLE)
    set(console_option --console)
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  set(generator "${brindlecast_resource_dir}/make_windows_resources.py")
  add_custom_command(
    OUTPUT "${out}/${arg_PROGRAM}.rc" "${out}/${arg_PROGRAM}.ico" "${out}/${arg_PROGRAM}.manifest"
    COMMAND Python3::Interpreter "${generator}" --version "${arg_VERSION}"
            --program "${arg_PROGRAM}" --description "${arg_DESCRIPTION}" --output-dir "${out}"
            ${console_option}
    DEPENDS "${generator}"
            "${brindlecast_resource_dir}/dialog/100.json"
            "${brindlecast_resource_dir}/dialog/102.json"
            "${brindlecast_resource_dir}/string/table.json"
            "${brindlecast_resource_dir}/icon/128/16.png"
            "${brindlecast_resource_dir}/icon/128/32.png"
    COMMENT "Writing the Windows resources of ${arg_PROGRAM}"
    VERBATIM)
  # The script names its icon and manifest relative to itself; windres finds them through
  # the include path. A change to either must rebuild the compiled resources.
  set_source_files_properties("${out}/${arg_PROGRAM}.rc" PROPERTIES
    OBJECT_DEPENDS "${out}/${arg_PROGRAM}.ico;${out}/${arg_PROGRAM}.manifest")
  add_library(${target} OBJECT "${out}/${arg_PROGRAM}.rc")
  target_include_directories(${target} PRIVATE "${out}")
endfunction()
