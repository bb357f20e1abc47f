# Test suites of the programs.
#
# suite_add_tests([WAITING] [LIBS ...] [GUI_LIBS ...] [HELPER_LIBS ...] [DEFINES ...] [ENV ...])
#   Called from a program's tests/CMakeLists.txt (the program is the one
#   suite_add_program() added). Globbed, so a new test file needs no edit:
#   - every tests/*.cpp, and every tests/<folder>/*.cpp of a folder other
#     than gui/, helpers/, fuzz/, fixtures/ (test data and what makes it) and
#     shots/ (the documentation's picture programs), goes into one GoogleTest
#     program <name>_tests, linked with the core library (or LIBS), which
#     includes from tests/; when a tests/test_main.cpp exists it brings
#     main(), else GoogleTest's is used;
#   - every tests/gui/*.cpp holds one QtTest class, ending with
#     WINDOW_TEST_MAIN(Class); they make one program <name>_window_tests,
#     linked with the window library (or GUI_LIBS), and each file is a CTest
#     test <name>_<stem> of its own, run offscreen.
#   Both see <NAME>_BIN (the built program, built before them) and, when a
#   tests/fixtures folder exists, <NAME>_FIXTURES; when the program has a data
#   folder, <NAME>_DATA (its source folder); DEFINES adds more.
#   - every tests/helpers/*.cpp is a small program the tests start (a stand-in
#     service), built into build/tests/<stem> with Qt Core (and HELPER_LIBS);
#     the tests see its path as <STEM>_BIN.
#   WAITING: the GoogleTest cases spend their time waiting (on a stand-in
#   service's timeout, say), so CTest starts them early, beside the others.
#
# suite_gtest(NAME [OWN_MAIN] [COST n] SOURCES... LIBS ... [ENV ...] [DEPENDS ...] [DEFINES ...])
# suite_window_tests(NAME SOURCES... LIBS ... [ENV ...] [DEPENDS ...] [DEFINES ...])
#   One GoogleTest program (cases discovered into CTest) or one program of
#   QtTest files (one CTest test per file), for a test folder that needs
#   something else.
include(GoogleTest)

set(SUITE_TEST_ENV "QT_QPA_PLATFORM=offscreen" "QT_LOGGING_RULES=qt.qpa.*=false")
# CTest starts the tests of highest cost first (until it has measured them):
# the window tests, which take seconds each, and the cases that mostly wait
# then run beside the many short ones instead of after them.
set(SUITE_EARLY_TEST_COST 3)

# The folders of tests/ whose files are not GoogleTest cases.
set(SUITE_NOT_GTEST_FOLDERS gui helpers fuzz fixtures shots)

function(suite_add_tests)
  cmake_parse_arguments(ARG "WAITING" "" "LIBS;GUI_LIBS;HELPER_LIBS;DEFINES;ENV" ${ARGN})
  set(name ${SUITE_PROGRAM_NAME})
  if(NOT name)
    message(FATAL_ERROR "suite_add_tests() belongs in the tests folder of a suite_add_program() program")
  endif()
  string(TOUPPER ${name} upper)
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT ARG_LIBS)
    set(ARG_LIBS ${SUITE_PROGRAM_CORE})
  endif()
  if(NOT ARG_GUI_LIBS)
    set(ARG_GUI_LIBS ${name}_ui)
  endif()

  set(defines ${upper}_BIN="$<TARGET_FILE:${name}>" ${ARG_DEFINES})
  if(IS_DIRECTORY "${dir}/fixtures")
    list(APPEND defines ${upper}_FIXTURES="${dir}/fixtures")
  endif()
  if(SUITE_PROGRAM_DATA)
    list(APPEND defines ${upper}_DATA="${SUITE_PROGRAM_DATA}")
  endif()
  set(depends ${name})
  file(GLOB helper_sources CONFIGURE_DEPENDS "${dir}/helpers/*.cpp")
  foreach(src ${helper_sources})
    get_filename_component(stem "${src}" NAME_WE)
    string(TOUPPER ${stem} stem_upper)
    add_executable(${stem} ${src})
    target_link_libraries(${stem} PRIVATE Qt6::Core ${ARG_HELPER_LIBS})
    set_target_properties(${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    suite_warnings(${stem})
    list(APPEND depends ${stem})
    list(APPEND defines ${stem_upper}_BIN="$<TARGET_FILE:${stem}>")
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  file(GLOB folders LIST_DIRECTORIES true RELATIVE "${dir}" CONFIGURE_DEPENDS "${dir}/*")
  foreach(folder ${folders})
    if(IS_DIRECTORY "${dir}/${folder}" AND NOT folder IN_LIST SUITE_NOT_GTEST_FOLDERS)
      file(GLOB folder_sources CONFIGURE_DEPENDS "${dir}/${folder}/*.cpp" "${dir}/${folder}/*.h")
      list(APPEND sources ${folder_sources})
    endif()
  endforeach()
  if(sources)
    set(own_main)
    if(EXISTS "${dir}/test_main.cpp")
      set(own_main OWN_MAIN)
    endif()
    set(cost)
    if(ARG_WAITING)
      set(cost COST ${SUITE_EARLY_TEST_COST})
    endif()
    suite_gtest(${name}_tests ${own_main} ${cost}
      SOURCES ${sources}
      LIBS ${ARG_LIBS}
      ENV ${ARG_ENV}
      DEPENDS ${depends}
      DEFINES ${defines})
    target_include_directories(${name}_tests PRIVATE "${dir}")
  endif()

  file(GLOB gui_sources CONFIGURE_DEPENDS "${dir}/gui/*.cpp")
  if(gui_sources)
    suite_window_tests(${name}_window_tests
      SOURCES ${gui_sources}
      LIBS ${ARG_GUI_LIBS}
      ENV ${ARG_ENV}
      DEPENDS ${depends}
      DEFINES ${defines})
    # Shared test helpers (fakes, temporary trees) sit in tests/.
    target_include_directories(${name}_window_tests PRIVATE "${dir}")
  endif()
endfunction()

function(suite_gtest name)
  cmake_parse_arguments(ARG "OWN_MAIN" "COST" "SOURCES;LIBS;ENV;DEPENDS;DEFINES" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  suite_moc_follows_globs(${name} ${ARG_SOURCES})
  suite_test_build_flags(${name})
  suite_gtest_pch(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  suite_warnings(${name})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  # The discovered tests get their properties through two rounds of list
  # expansion (the generated include file, then CMake's GoogleTestAddTests),
  # each of which eats one level of escapes: the separators between the
  # variables of ENVIRONMENT are escaped for both, or every variable after
  # the first is lost (read as a property name of its own).
  set(environment ${SUITE_TEST_ENV} ${ARG_ENV})
  string(REPLACE ";" "\\\\\\\\\\\\\\;" environment "${environment}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300 COST ${ARG_COST})
endfunction()

# suite_window_tests(NAME SOURCES... LIBS ... [ENV ...] [DEPENDS ...] [DEFINES ...])
# One program for all of a program's QtTest files, each ending with
# WINDOW_TEST_MAIN(Class) (window_tests/window_test_main.h); every file is a
# CTest test of its own, <program>_<file stem>, run in its own process.
set(SUITE_WINDOW_TESTS_DIR "${CMAKE_CURRENT_LIST_DIR}/window_tests")

function(suite_window_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;DEPENDS;DEFINES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} "${SUITE_WINDOW_TESTS_DIR}/window_test_main.cpp")
  target_include_directories(${name} PRIVATE "${SUITE_WINDOW_TESTS_DIR}")
  suite_test_build_flags(${name})
  suite_window_tests_pch(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  suite_warnings(${name})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  string(REGEX REPLACE "_window_tests$" "" program ${name})
  foreach(src ${ARG_SOURCES})
    get_filename_component(stem "${src}" NAME_WE)
    add_test(NAME ${program}_${stem} COMMAND ${name} ${stem})
    set_tests_properties(${program}_${stem} PROPERTIES ENVIRONMENT "${SUITE_TEST_ENV};${ARG_ENV}" TIMEOUT 300
                                                       COST ${SUITE_EARLY_TEST_COST})
  endforeach()
endfunction()
