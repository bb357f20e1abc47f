# Test helpers shared by the four programs' test folders.
#
# suite_gtest(NAME [OWN_MAIN] SOURCES... LIBS ... [ENV ...] [DEPENDS ...]): one
#   GoogleTest executable whose cases are discovered into CTest. OWN_MAIN: the
#   sources bring their own main() (for example to create a QCoreApplication).
# suite_qtest(NAME SOURCE LIBS ... [ENV ...] [DEPENDS ...]): one QtTest executable
#   run as one CTest test on the offscreen platform.
include(GoogleTest)

set(SUITE_TEST_ENV "QT_QPA_PLATFORM=offscreen" "QT_LOGGING_RULES=qt.qpa.*=false")

function(suite_gtest name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS;ENV;DEPENDS;DEFINES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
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
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "${SUITE_TEST_ENV};${ARG_ENV}" TIMEOUT 300)
endfunction()

function(suite_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;DEPENDS;DEFINES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  suite_warnings(${name})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${SUITE_TEST_ENV};${ARG_ENV}" TIMEOUT 300)
endfunction()
