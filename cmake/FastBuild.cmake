# Build speed: files compiled in groups, a faster linker, line tables only,
# and a quicker moc. These are the developer accelerators: a plain
# `cmake -S . -B build` (a packager's build) leaves them all off, and the
# "dev" preset of CMakePresets.json, which ./suite uses, turns them on.
#
# A library's or test program's files are compiled sixteen at a time, each
# group as one translation unit (CMake's unity build): the Qt and standard
# headers are parsed, and the inline code they bring is optimised, once per
# group instead of once per file. Sixteen rather than eight took a clean
# build plus tests from 4:06 to 3:21 on two cores; the price is that an edit
# recompiles its whole group (half as long again), so a build folder for
# day-to-day editing is better configured with -DSUITE_UNITY_BUILD=OFF.
# File-local names (anonymous namespaces, static functions) therefore have
# to be unique within a library or test program; a file that cannot share a
# unit with others (one that must read a C library's headers before Qt's,
# say) sets SKIP_UNITY_BUILD_INCLUSION.
option(SUITE_UNITY_BUILD "Compile a library's or test program's files in groups" OFF)
set(CMAKE_UNITY_BUILD ${SUITE_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16 CACHE STRING "Files per group in a unity build (0: all of a target's files)")

# lld links the programs and the test programs several times faster than
# GNU ld, which matters with a few dozen programs carrying debug information.
option(SUITE_FAST_LINKER "Link with lld when it is installed" OFF)
if(SUITE_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" SUITE_HAVE_LLD)
  if(SUITE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# RelWithDebInfo as ./suite builds it (SUITE_FULL_DEBUG_INFO=OFF) carries
# line tables only: backtraces, perf and the sanitizers' reports still name
# functions, files and lines, and the libraries compile a quarter to a third
# faster than with full debug information. With SUITE_FULL_DEBUG_INFO=ON (the default, or a Debug
# build) variables and types are there for a debugger.
option(SUITE_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" ON)
if(NOT SUITE_FULL_DEBUG_INFO)
  add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:RelWithDebInfo>>:-g1>)
endif()

# moc reads every header a file includes, and glibc's malloc hands the memory
# back to the system after each and faults it in again for the next: with the
# memory kept (larger trim threshold, top pad and mmap threshold) moc takes
# about 40% less time (a window test file: 0.95 s -> 0.54 s).
# suite_fast_moc(), called once every target exists, has every AUTOMOC target
# run moc through a wrapper that sets those malloc tunables (other C libraries
# ignore the variable).
option(SUITE_FAST_MOC "Run moc with malloc tunables that keep its memory" OFF)

function(suite_fast_moc)
  if(NOT SUITE_FAST_MOC OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    return()
  endif()
  set(wrapper "${CMAKE_BINARY_DIR}/moc-kept-memory")
  file(CONFIGURE OUTPUT "${wrapper}" @ONLY CONTENT "#!/bin/sh
GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.top_pad=67108864:glibc.malloc.mmap_threshold=268435456
export GLIBC_TUNABLES
exec \"@moc@\" \"$@\"
")
  file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
  set(folders "${CMAKE_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(targets DIRECTORY "${folder}" BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
    get_directory_property(subfolders DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
endfunction()
