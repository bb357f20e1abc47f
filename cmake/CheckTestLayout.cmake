# Run by CTest (cmake -P): every <program>/tests/gui/*.cpp must be a test
# <program>_<stem> that CTest runs, and the program's window tests program
# must know it (its file ends with WINDOW_TEST_MAIN), so a widget test dropped
# into a gui/ folder can never be silently left out.
#   -DSOURCE_DIR=... -DBINARY_DIR=... -DCTEST=...
execute_process(COMMAND "${CTEST}" -N --test-dir "${BINARY_DIR}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed:\n${listing}")
endif()
file(GLOB gui_tests RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*/tests/gui/*.cpp")
set(missing)
foreach(test ${gui_tests})
  string(REGEX REPLACE "^([^/]+)/tests/gui/([^/]+)\\.cpp$" "\\1" program "${test}")
  string(REGEX REPLACE "^([^/]+)/tests/gui/([^/]+)\\.cpp$" "\\2" stem "${test}")
  set(runner "${BINARY_DIR}/tests/${program}_window_tests")
  # Without a test name the program lists the ones it knows.
  set(known "")
  if(EXISTS "${runner}")
    execute_process(COMMAND "${runner}" ERROR_VARIABLE known OUTPUT_QUIET)
  endif()
  if(NOT listing MATCHES "Test +#[0-9]+: ${program}_${stem}\n" OR NOT known MATCHES "\ntests:[^\n]* ${stem}( |\n)")
    list(APPEND missing "${test} (expected the test ${program}_${stem}, run by ${program}_window_tests ${stem})")
  endif()
endforeach()
if(NOT gui_tests)
  message(FATAL_ERROR "no */tests/gui/*.cpp found below ${SOURCE_DIR}")
endif()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "widget tests that CTest does not run:\n  ${missing}")
endif()
list(LENGTH gui_tests count)
message(STATUS "${count} widget tests registered")
