# -DSUITE_SANITIZE=address builds everything with AddressSanitizer and UBSan,
# -DSUITE_SANITIZE=thread with ThreadSanitizer; empty (the default) with
# neither. ON is taken as address. ./suite test builds each into a folder of
# its own (SUITE_SANITIZE=address ./suite test uses build-address/).
set(SUITE_SANITIZE "" CACHE STRING "Sanitizer to build with: address, thread or empty")
set_property(CACHE SUITE_SANITIZE PROPERTY STRINGS "" address thread)
if(SUITE_SANITIZE STREQUAL "ON" OR SUITE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(SUITE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(SUITE_SANITIZE AND NOT SUITE_SANITIZE STREQUAL "OFF")
  message(FATAL_ERROR "SUITE_SANITIZE must be address, thread or empty, not ${SUITE_SANITIZE}")
endif()
