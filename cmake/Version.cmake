# suite_version_header(target NAME VERSION [BUILD]): generates
# "<name>_version.h" with the program's display name, version text and
# version numbers (major.minor.release from VERSION, the build number from
# BUILD, 0 when not given), and "<name>_information_options.h", which
# answers --help and --version, and adds both to the target's includes.
function(suite_version_header target name version build)
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
    message(FATAL_ERROR "${name}: the version must be major.minor[.release], not '${version}'")
  endif()
  if(NOT build)
    set(build 0)
  endif()
  string(TOUPPER "${name}" upper)
  set(VERSION_PREFIX "${upper}")
  set(VERSION_NAME "${name}")
  set(VERSION_TEXT "${version}")
  string(REPLACE "." ";" parts "${version}")
  list(APPEND parts 0)
  list(GET parts 0 VERSION_MAJOR)
  list(GET parts 1 VERSION_MINOR)
  list(GET parts 2 VERSION_RELEASE)
  set(VERSION_BUILD "${build}")
  string(TOLOWER "${name}" lower)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.h.in" "${dir}/${lower}_version.h" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/information_options.h.in" "${dir}/${lower}_information_options.h"
                 COPYONLY)
  target_include_directories(${target} PUBLIC "${dir}")
endfunction()
