# The browser build (emcmake cmake ... -DZINDLE_WEB_PREFIX=DIR, see scripts/web): the
# libraries come from the prefix scripts/web builds with emcc, the header-only ones from the
# system's include directory (through a folder of links, so the host's C library headers
# stay out), and every library target the native build finds is defined here by the same
# name. Two programs: the page's zindle.js (WebGL 2, the browser's main loop) and, with
# ZINDLE_WEB_NODE=ON, a Node program taking the native command line over the real files.
set(ZINDLE_WEB_PREFIX "" CACHE PATH "Prefix of the emcc-built libraries (scripts/web builds it)")
option(ZINDLE_WEB_NODE "Build the Node program (headless runs over the real file system)" OFF)
if(NOT EXISTS "${ZINDLE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "ZINDLE_WEB_PREFIX must name the prefix scripts/web builds (no libSDL2.a in '${ZINDLE_WEB_PREFIX}')")
endif()
set(ZINDLE_TCMALLOC OFF)
set(ZINDLE_BENCH OFF)

set(web_host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${web_host_include})
foreach(h glm nlohmann CLI fmt)
  file(CREATE_LINK /usr/include/${h} ${web_host_include}/${h} SYMBOLIC)
endforeach()
file(MAKE_DIRECTORY ${web_host_include}/GL)
file(CREATE_LINK /usr/include/GL/glcorearb.h ${web_host_include}/GL/glcorearb.h SYMBOLIC)
foreach(h stb_image.h stb_image_write.h)
  file(CREATE_LINK /usr/include/stb/${h} ${web_host_include}/${h} SYMBOLIC)
endforeach()

# Coroutines are compiled into tail calls, which rule out asyncify: the browser's main loop
# calls back into the game instead. Exceptions are caught (the command line and JSON
# readers throw).
set(web_common -mtail-call -fexceptions)
add_compile_options(${web_common} -Wno-deprecated-experimental-coroutine
  "$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/cmake/web/include/WebCompat.h>")
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)
add_compile_definitions(FMT_HEADER_ONLY GLM_FORCE_PURE)
add_link_options(${web_common})

# zindle_web_lib(NAME [INC dirs...] [LIBS libs...]): an imported target of the prefix.
function(zindle_web_lib name)
  cmake_parse_arguments(arg "" "" "INC;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INC)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${arg_INC})
  endif()
  if(arg_LIBS)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${arg_LIBS})
  endif()
endfunction()
set(p ${ZINDLE_WEB_PREFIX})
zindle_web_lib(ZLIB::ZLIB INC ${p}/include LIBS ${p}/lib/libz.a)
zindle_web_lib(SDL2::SDL2 INC ${p}/include/SDL2 ${p}/include LIBS ${p}/lib/libSDL2.a)
zindle_web_lib(SDL2_mixer::SDL2_mixer INC ${p}/include/SDL2 LIBS ${p}/lib/libSDL2_mixer.a SDL2::SDL2)
zindle_web_lib(SDL2_ttf::SDL2_ttf INC ${p}/include/SDL2
  LIBS ${p}/lib/libSDL2_ttf.a ${p}/lib/libfreetype.a ${p}/lib/libpng.a ZLIB::ZLIB SDL2::SDL2)
zindle_web_lib(SQLite::SQLite3 INC ${p}/include LIBS ${p}/lib/libsqlite3.a)
zindle_web_lib(OpenGL::GL)
zindle_web_lib(Threads::Threads)
foreach(t glm::glm nlohmann_json::nlohmann_json CLI11::CLI11 fmt::fmt PkgConfig::STB)
  zindle_web_lib(${t} INC ${web_host_include})
endforeach()
