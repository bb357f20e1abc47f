# Precompiled headers and lighter code generation for the test programs,
# which spend most of their compile time parsing GoogleTest and Qt and
# optimising code that runs once.
#
# Only system headers go into a precompiled header, so editing a project
# header never rebuilds one, and a folder's first build is the only one that
# pays for it. GCC's .gch files differ from one compile to the next, so ccache
# hits for the files that use one rely on ccache also caching the .gch itself
# (it does, with the sloppiness pch_defines,time_macros).
#
# Off by default until a clean build with and without it has been measured
# side by side (per test file: about 12 s of CPU at -O2 -g, 10 s at -O1 -g1,
# 6.5 s at -O1 -g1 with the header precompiled; making the header costs 15 s).
option(SUITE_FAST_TEST_BUILD "Precompiled headers and -O1 -g1 for the test programs" OFF)

set(SUITE_GTEST_PCH
  <gtest/gtest.h> <gmock/gmock.h>
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QList> <QProcess> <QString>
  <QStringList> <QTemporaryDir> <QVariant>
  <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <vector>)
set(SUITE_QTEST_PCH <QtTest> <QtWidgets>)

# A precompiled header takes longer than a few files spend parsing it, so a
# test program gets one from this many files on.
set(SUITE_PCH_MIN_FILES 6)

# suite_test_build_flags(TARGET): tests build with -O1 and line-table debug
# information in the optimised configurations; their speed does not matter
# and -O2 -g roughly doubles their compile time. The code under test keeps
# the configuration's own flags.
function(suite_test_build_flags target)
  if(NOT SUITE_FAST_TEST_BUILD)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:RelWithDebInfo>>:-O1 -g1>)
endfunction()

# suite_gtest_pch(TARGET SOURCES...): its own precompiled header for a
# GoogleTest program with enough files.
function(suite_gtest_pch target)
  list(FILTER ARGN INCLUDE REGEX "\\.cpp$")
  list(LENGTH ARGN count)
  if(SUITE_FAST_TEST_BUILD AND count GREATER_EQUAL SUITE_PCH_MIN_FILES)
    target_precompile_headers(${target} PRIVATE ${SUITE_GTEST_PCH})
  endif()
endfunction()

# suite_qtest_pch(HOLDER TARGETS...): one precompiled header for all of a
# program's QtTest programs (one file each), made by HOLDER, an object
# library with the same flags that they reuse it from.
function(suite_qtest_pch holder)
  list(LENGTH ARGN count)
  if(NOT SUITE_FAST_TEST_BUILD OR count LESS 3)
    return()
  endif()
  list(GET ARGN 0 model)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// The object that carries the QtTest precompiled header.\n")
  add_library(${holder} OBJECT "${source}")
  foreach(property LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
    get_target_property(value ${model} ${property})
    if(value)
      set_property(TARGET ${holder} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(${holder} PRIVATE ${SUITE_QTEST_PCH})
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endforeach()
endfunction()
