# Run-time resources live beside the executables in ${TB_BIN_DIR}:
# assets/ and help/ are copied, locale/*.po are compiled into catalogues.
add_custom_target(tb_resources ALL)

file(GLOB_RECURSE TB_RESOURCE_FILES CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/assets/* ${CMAKE_SOURCE_DIR}/help/*)
set(TB_RESOURCE_OUTPUTS)
foreach(rel IN LISTS TB_RESOURCE_FILES)
  if(rel MATCHES "(^|/)\\.gitkeep$")
    continue()
  endif()
  set(out ${TB_BIN_DIR}/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/${rel} ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/${rel} VERBATIM)
  list(APPEND TB_RESOURCE_OUTPUTS ${out})
endforeach()
add_custom_target(tb_copy_resources DEPENDS ${TB_RESOURCE_OUTPUTS})
add_dependencies(tb_resources tb_copy_resources)

foreach(extra IN ITEMS locale fonts sounds)
  if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/${extra}.cmake)
    include(${CMAKE_SOURCE_DIR}/cmake/${extra}.cmake)
  endif()
endforeach()
