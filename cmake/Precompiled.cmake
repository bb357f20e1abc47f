# Precompiled headers, and lighter code generation for the test programs,
# which spend most of their compile time parsing GoogleTest and Qt and
# optimising code that runs once. Parsing Qt 6's headers is also most of what
# a library file costs (for a window file about 4 of its 5 seconds).
#
# Only system headers go into a precompiled header, so editing a project
# header never rebuilds one, and a folder's first build is the only one that
# pays for it. GCC's .gch files differ from one compile to the next, so ccache
# hits for the files that use one rely on ccache also caching the .gch itself,
# which it does with the sloppiness pch_defines,time_macros (the top-level
# CMakeLists.txt passes it to ccache).
#
# With files compiled in groups (FastBuild.cmake), a group parses the
# headers once for many files, and making a header costs about what it saves
# (a test group: 6.5 s of CPU without, 4.2 s with; the header: 9-10 s), so
# precompiled headers are only made when files are compiled one by one.
option(SUITE_FAST_TEST_BUILD "Precompiled headers and -O1 -g1 for the test programs" OFF)
option(SUITE_LIBRARY_PCH "Precompiled Qt and standard headers for the programs' libraries" OFF)

# The headers most files of a library include; parsing Qt 6's headers is
# most of what compiling one of our files costs (about 4 of 5 seconds).
set(SUITE_CORE_PCH
  <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QString> <QStringList>
  <algorithm> <array> <cstdint> <cstring> <functional> <memory> <optional> <string> <string_view> <vector>)
set(SUITE_UI_PCH ${SUITE_CORE_PCH}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu> <QPainter>
  <QPushButton> <QVBoxLayout> <QWidget>)

# suite_library_pch(TARGET core|ui SOURCES...): a precompiled header for a
# library with enough files to pay for it.
function(suite_library_pch target kind)
  list(FILTER ARGN INCLUDE REGEX "\\.cpp$")
  list(LENGTH ARGN count)
  if(NOT SUITE_LIBRARY_PCH OR CMAKE_UNITY_BUILD OR count LESS 10)
    return()
  endif()
  if(kind STREQUAL "ui")
    target_precompile_headers(${target} PRIVATE ${SUITE_UI_PCH})
  else()
    target_precompile_headers(${target} PRIVATE ${SUITE_CORE_PCH})
  endif()
endfunction()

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
  if(SUITE_FAST_TEST_BUILD AND NOT CMAKE_UNITY_BUILD AND count GREATER_EQUAL SUITE_PCH_MIN_FILES)
    target_precompile_headers(${target} PRIVATE ${SUITE_GTEST_PCH})
    suite_moc_file_without_pch(${target})
  endif()
endfunction()

# The moc file of a test program holds little or nothing (a test's own
# classes are moc'ed into its .cpp); loading a precompiled header of a few
# hundred megabytes for it costs more than it saves.
function(suite_moc_file_without_pch target)
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# suite_window_tests_pch(TARGET): the QtTest and widget headers for a
# program's window tests when their files are compiled one by one; in groups,
# a group parses them once and a precompiled header would not pay.
function(suite_window_tests_pch target)
  if(SUITE_FAST_TEST_BUILD AND NOT CMAKE_UNITY_BUILD)
    target_precompile_headers(${target} PRIVATE ${SUITE_QTEST_PCH})
    suite_moc_file_without_pch(${target})
  endif()
endfunction()
