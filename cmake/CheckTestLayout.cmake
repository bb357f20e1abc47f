# Run by CTest (cmake -P): every <program>/tests/gui/*.cpp must have become a
# QtTest program <program>_<stem> that CTest runs, so a widget test dropped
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
  string(REGEX REPLACE "^([^/]+)/tests/gui/([^/]+)\\.cpp$" "\\1_\\2" name "${test}")
  if(NOT listing MATCHES "Test +#[0-9]+: ${name}\n" OR NOT EXISTS "${BINARY_DIR}/tests/${name}")
    list(APPEND missing "${test} (expected the test ${name})")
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
message(STATUS "${count} widget test programs registered")
