# suite_version_header(target NAME VERSION): generates "<name>_version.h" with
# the program's display name, version text and version numbers, and adds it
# to the target's includes.
function(suite_version_header target name version)
  string(TOUPPER "${name}" upper)
  set(VERSION_PREFIX "${upper}")
  set(VERSION_NAME "${name}")
  set(VERSION_TEXT "${version}")
  # The four numbers of the version (major.minor.release.build), 0 when the
  # version names fewer.
  string(REGEX MATCHALL "[0-9]+" parts "${version}")
  list(APPEND parts 0 0 0 0)
  list(GET parts 0 VERSION_MAJOR)
  list(GET parts 1 VERSION_MINOR)
  list(GET parts 2 VERSION_RELEASE)
  list(GET parts 3 VERSION_BUILD)
  string(TOLOWER "${name}" lower)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.h.in" "${dir}/${lower}_version.h" @ONLY)
  target_include_directories(${target} PUBLIC "${dir}")
endfunction()
