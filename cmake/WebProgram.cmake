# The browser build's two programs from the same libraries (see cmake/Web.cmake):
#   zindle       the page's zindle.js + zindle.wasm + zindle.data (assets and fonts), run by
#                web/index.html with the data directory in IndexedDB;
#   zindle_node  web-node/zindle.js, the native command line under Node over the real files
#                (headless runs: the golden comparison runs it beside the native program).
set(ZINDLE_WEB_FONT_DIR "" CACHE PATH "The game's fonts cut to the glyphs it shows (scripts/web makes them)")
if(NOT EXISTS "${ZINDLE_WEB_FONT_DIR}/DejaVuSans.ttf")
  message(FATAL_ERROR "ZINDLE_WEB_FONT_DIR must hold the cut fonts (no DejaVuSans.ttf in '${ZINDLE_WEB_FONT_DIR}')")
endif()
# The page links SDL2, the mixer and the font library (natively they are loaded at run
# time, see SdlLibrary.h, MixerLibrary.h and TtfLibrary.h).
target_link_libraries(zindle_platform_audio PUBLIC SDL2::SDL2 SDL2_mixer::SDL2_mixer)
target_link_libraries(zindle_platform_render PUBLIC SDL2_ttf::SDL2_ttf)
# The image code the native build takes from libstb.
target_sources(zindle_platform_render PRIVATE ${CMAKE_SOURCE_DIR}/cmake/web/stb.c)
set(web_exports "_main,_zindle_state,_zindle_frame_times,_zindle_page_hidden,_zindle_page_leaving")
# SDL's audio and timer code call these from JavaScript.
# (From a file: a "$" on the command line would reach the shell.)
set(web_js_funcs "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/js-library-funcs.json")

set_target_properties(zindle PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
target_link_options(zindle PRIVATE
  ${web_js_funcs} -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page-pre.js"
  "-sEXPORTED_FUNCTIONS=${web_exports}" "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,IDBFS,addRunDependency,removeRunDependency"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/zindle/assets"
  "SHELL:--preload-file ${ZINDLE_WEB_FONT_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file ${ZINDLE_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  "SHELL:--preload-file ${ZINDLE_WEB_FONT_DIR}/fontawesome-webfont.ttf@/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
  "SHELL:--preload-file ${ZINDLE_WEB_FONT_DIR}/NotoColorEmoji.ttf@/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")
set_property(TARGET zindle APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page-pre.js
  ${ZINDLE_WEB_FONT_DIR}/DejaVuSans.ttf ${ZINDLE_WEB_FONT_DIR}/NotoColorEmoji.ttf)

add_executable(zindle_node src/main.cpp)
target_link_libraries(zindle_node PRIVATE zindle_game CLI11::CLI11)
set_target_properties(zindle_node PROPERTIES OUTPUT_NAME zindle SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(zindle_node PRIVATE
  ${web_js_funcs} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/cmake/web/node-env.js")
set_property(TARGET zindle_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web/node-env.js)
