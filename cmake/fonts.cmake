# The headline fonts are not committed: scripts/fetch-fonts.sh (run by
# scripts/install-deps.sh) produces them in assets/fonts/. The resource glob
# re-runs at build time, so fonts produced after this configure step are
# still copied beside the executables by the next build.
foreach(font IN ITEMS Michroma-Regular.ttf HeadlineCyrillic.ttf)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/assets/fonts/${font})
    message(WARNING "assets/fonts/${font} is missing: run scripts/fetch-fonts.sh "
      "(headings fall back to the interface font, and the font tests fail)")
  endif()
endforeach()
