# suite_add_program: the one recipe every program of the suite is built with.
#
# A program is three targets made from globbed folders, so a new source file
# needs no edit here:
#   <name>_<core>  static library from <core>/*.cpp, no widgets (engine, core)
#   <name>_ui      static library from ui/*.cpp except ui/main.cpp, the window
#                  code, linked by the program and by the widget tests
#   <name>         the program, ui/main.cpp, in build/bin/
#
# With LAUNCHER, the program users start is a small one that needs no
# widgets, and the window code is a second executable beside it:
#   <name>         the program, <launcher>/*.cpp, linked with the core library
#                  only; it starts <name>-window for whatever it does not do
#                  itself (the name reaches it as <NAME>_WINDOW_PROGRAM)
#   <name>_window  <name>-window, ui/main.cpp, built and installed with it
#
# suite_add_program(NAME
#   TITLE Title                  display name, also the version header's name
#   VERSION major.minor[.release] the program's version: <name>_version.h
#                                (NAME_VERSION and the numbers), --version,
#                                the About box
#   [BUILD number]               the build number, NAME_VERSION_BUILD (0)
#   CORE folder                  the widget-free library's folder and suffix
#   CORE_LIBS libs...            linked PUBLIC by the core library
#   CORE_PRIVATE_LIBS libs...    linked PRIVATE by the core library
#   UI_LIBS libs...              linked PUBLIC by the window library
#   [DATA folder]                copied beside the program in the build tree,
#                                installed into <datadir>/<name>
#   [LAUNCHER folder])           see above
#
# Installed, the program goes into <bindir>, a window program into
# <libexecdir>/<name> (the launcher finds it there, relative to itself, when
# it is not beside it) and the data into <datadir>/<name>, where the program
# looks when its data is not beside it.
#
# Add a line such as target_link_libraries(<name>_ui PUBLIC Some::Lib) after
# the call for anything more. The program's tests/ folder is added when the
# tests are built; it holds one suite_add_tests() call.
function(suite_add_program name)
  cmake_parse_arguments(ARG "" "TITLE;VERSION;BUILD;CORE;DATA;LAUNCHER"
                        "CORE_LIBS;CORE_PRIVATE_LIBS;UI_LIBS" ${ARGN})
  foreach(required TITLE VERSION CORE)
    if(NOT ARG_${required})
      message(FATAL_ERROR "suite_add_program(${name}): ${required} is missing")
    endif()
  endforeach()
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  set(core ${name}_${ARG_CORE})

  file(GLOB core_sources CONFIGURE_DEPENDS "${dir}/${ARG_CORE}/*.cpp" "${dir}/${ARG_CORE}/*.h")
  add_library(${core} STATIC ${core_sources})
  target_include_directories(${core} PUBLIC "${dir}/${ARG_CORE}")
  target_link_libraries(${core} PUBLIC ${ARG_CORE_LIBS} PRIVATE ${ARG_CORE_PRIVATE_LIBS})
  suite_warnings(${core})
  suite_version_header(${core} "${ARG_TITLE}" "${ARG_VERSION}" "${ARG_BUILD}")
  suite_moc_follows_globs(${core} ${core_sources})
  suite_library_pch(${core} core ${core_sources})

  file(GLOB ui_sources CONFIGURE_DEPENDS "${dir}/ui/*.cpp" "${dir}/ui/*.h")
  list(FILTER ui_sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name}_ui STATIC ${ui_sources})
  target_include_directories(${name}_ui PUBLIC "${dir}/ui")
  target_link_libraries(${name}_ui PUBLIC ${core} ${ARG_UI_LIBS})
  suite_warnings(${name}_ui)
  suite_moc_follows_globs(${name}_ui ${ui_sources})
  suite_library_pch(${name}_ui ui ${ui_sources})

  if(ARG_LAUNCHER)
    add_executable(${name}_window ui/main.cpp)
    set_target_properties(${name}_window PROPERTIES OUTPUT_NAME ${name}-window)
    target_link_libraries(${name}_window PRIVATE ${name}_ui)
    suite_warnings(${name}_window)

    file(GLOB launcher_sources CONFIGURE_DEPENDS "${dir}/${ARG_LAUNCHER}/*.cpp" "${dir}/${ARG_LAUNCHER}/*.h")
    add_executable(${name} ${launcher_sources})
    target_link_libraries(${name} PRIVATE ${core})
    string(TOUPPER ${name} upper)
    file(RELATIVE_PATH window_folder "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/${name}")
    target_compile_definitions(${name} PRIVATE ${upper}_WINDOW_PROGRAM="$<TARGET_FILE_NAME:${name}_window>"
                                               ${upper}_INSTALLED_WINDOW_FOLDER="${window_folder}")
    suite_warnings(${name})
    # Whoever builds (or tests) the program gets the window program too.
    add_dependencies(${name} ${name}_window)
    install(TARGETS ${name}_window RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/${name}")
  else()
    add_executable(${name} ui/main.cpp)
    target_link_libraries(${name} PRIVATE ${name}_ui)
    suite_warnings(${name})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

  if(ARG_DATA)
    # In the build tree the data folders live beside the program, as in an
    # unpacked folder.
    suite_copy_data(${name}_data "${dir}/${ARG_DATA}" "${CMAKE_BINARY_DIR}/bin")
    add_dependencies(${name} ${name}_data)
    # Files only: a folder kept in the sources by a .keep file (Drafts) is
    # made by the program where the user's files go.
    file(GLOB_RECURSE data_files RELATIVE "${dir}/${ARG_DATA}" CONFIGURE_DEPENDS "${dir}/${ARG_DATA}/*")
    list(FILTER data_files EXCLUDE REGEX "(^|/)\\.keep$")
    foreach(file ${data_files})
      get_filename_component(subfolder "${file}" DIRECTORY)
      install(FILES "${dir}/${ARG_DATA}/${file}" DESTINATION "${CMAKE_INSTALL_DATADIR}/${name}/${subfolder}")
    endforeach()
  endif()

  if(BUILD_TESTING AND EXISTS "${dir}/tests/CMakeLists.txt")
    # Seen by suite_add_tests() in the tests folder.
    set(SUITE_PROGRAM_NAME ${name})
    set(SUITE_PROGRAM_CORE ${core})
    if(ARG_DATA)
      set(SUITE_PROGRAM_DATA "${dir}/${ARG_DATA}")
    endif()
    add_subdirectory(tests)
  endif()
endfunction()

# suite_moc_follows_globs(TARGET SOURCES...): with Ninja, CMake's moc step
# is not rerun when a glob brings in a new header, so a new Q_OBJECT class
# links without its vtable until the build folder is wiped. The moc step does
# depend on every file the folder's CMake code read, so the target's source
# list is written (only when it changes) as a comment-only file and read back.
function(suite_moc_follows_globs target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.cmake")
  list(TRANSFORM ARGN PREPEND "# ")
  list(JOIN ARGN "\n" content)
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${content}\n" @ONLY)
  include("${list_file}")
endfunction()
