# Translation catalogues: locale/<lang>.po is compiled into
# ${TB_BIN_DIR}/locale/<lang>/tallowbrook.mo, where the program looks for it.
find_program(TB_MSGFMT msgfmt REQUIRED)

file(GLOB TB_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/*.po)
set(TB_MO_OUTPUTS)
foreach(po IN LISTS TB_PO_FILES)
  get_filename_component(lang ${po} NAME_WE)
  set(mo ${TB_BIN_DIR}/locale/${lang}/tallowbrook.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TB_BIN_DIR}/locale/${lang}
    COMMAND ${TB_MSGFMT} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${lang} catalogue"
    VERBATIM)
  list(APPEND TB_MO_OUTPUTS ${mo})
endforeach()
add_custom_target(tb_locale DEPENDS ${TB_MO_OUTPUTS})
add_dependencies(tb_resources tb_locale)
