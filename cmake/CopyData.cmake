# suite_copy_data(TARGET SOURCE_DIR DEST_DIR): a target that copies every file
# below SOURCE_DIR to DEST_DIR, each only when it changed, so a program finds
# its data folders beside it in the build tree as in an unpacked install.
function(suite_copy_data target source_dir dest_dir)
  file(GLOB_RECURSE files RELATIVE "${source_dir}" CONFIGURE_DEPENDS "${source_dir}/*")
  set(outputs)
  foreach(file ${files})
    set(output "${dest_dir}/${file}")
    add_custom_command(OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source_dir}/${file}" "${output}"
      DEPENDS "${source_dir}/${file}"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
