# The browser build's program: fourcorners.js and fourcorners.wasm, the game's data and UI font
# packed as fourcorners.data, and the page (index.html, web_page.js), all in ${FC_WEB_SITE}:
# the folder to serve (scripts/web.sh).
set(FC_WEB_SITE "${CMAKE_BINARY_DIR}/site")
set(fc_platform "${CMAKE_SOURCE_DIR}/src/engine/platform")

# The UI font ships with the data, copied from Debian's font package (fonts-dejavu-core).
set(fc_font_dir /usr/share/fonts/truetype/dejavu)
set(fc_fonts "${CMAKE_BINARY_DIR}/web-fonts/DejaVuSans.ttf" "${CMAKE_BINARY_DIR}/web-fonts/DejaVuSans-Bold.ttf")
add_custom_command(OUTPUT ${fc_fonts}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/web-fonts"
  COMMAND ${CMAKE_COMMAND} -E copy ${fc_font_dir}/DejaVuSans.ttf ${fc_font_dir}/DejaVuSans-Bold.ttf
          "${CMAKE_BINARY_DIR}/web-fonts/"
  DEPENDS ${fc_font_dir}/DejaVuSans.ttf ${fc_font_dir}/DejaVuSans-Bold.ttf
  COMMENT "Copying the UI font from fonts-dejavu-core")

add_custom_command(OUTPUT "${FC_WEB_SITE}/index.html" "${FC_WEB_SITE}/web_page.js"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${FC_WEB_SITE}"
  COMMAND ${CMAKE_COMMAND} -E copy "${fc_platform}/web_page.html" "${FC_WEB_SITE}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${fc_platform}/web_page.js" "${FC_WEB_SITE}/web_page.js"
  DEPENDS "${fc_platform}/web_page.html" "${fc_platform}/web_page.js")
add_custom_target(fc_web_page DEPENDS "${FC_WEB_SITE}/index.html" "${FC_WEB_SITE}/web_page.js" ${fc_fonts})

file(GLOB_RECURSE fc_data_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
add_executable(fourcorners src/app/web_main.cpp)
target_link_libraries(fourcorners PRIVATE fc_game)
add_dependencies(fourcorners fc_web_page)
set_target_properties(fourcorners PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${FC_WEB_SITE}"
  SUFFIX ".js"
  LINK_DEPENDS "${fc_data_files};${fc_fonts}")
target_link_options(fourcorners PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # What SDL's browser audio and timers call in emscripten's JavaScript library.
  # (A file, because a '$' on the command line would meet the shell.)
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library_funcs.json"
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  # A console script waits for animation frames in the middle of a command (web_app.h).
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/assets"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/web-fonts@/fonts")
