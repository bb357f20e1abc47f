# suite_version_header(target NAME VERSION): generates "<name>_version.h" with
# the program's display name and version, and adds it to the target's includes.
function(suite_version_header target name version)
  string(TOUPPER "${name}" upper)
  set(VERSION_PREFIX "${upper}")
  set(VERSION_NAME "${name}")
  set(VERSION_TEXT "${version}")
  string(TOLOWER "${name}" lower)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.h.in" "${dir}/${lower}_version.h" @ONLY)
  target_include_directories(${target} PUBLIC "${dir}")
endfunction()
