# The web game: the same sources built to WebAssembly with emscripten, linked
# against the libraries scripts/web-deps builds (GLYPHTREK_WEB_PREFIX). Only
# the game itself is built here; the tests, tools and benchmarks are the
# desktop build's. scripts/web configures this with emcmake.
set(GLYPHTREK_WEB_PREFIX "" CACHE PATH "Install prefix of the web libraries (scripts/web-deps prints it)")
if(NOT GLYPHTREK_WEB_PREFIX OR NOT EXISTS "${GLYPHTREK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "GLYPHTREK_WEB_PREFIX must name the folder scripts/web-deps built (it has lib/libSDL2.a)")
endif()
set(WEB "${GLYPHTREK_WEB_PREFIX}")

# nlohmann/json is header-only: the system's copy, on an include path of its own
# so that no other system header can come into the web build.
find_path(GT_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(GT_WEB_JSON "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${GT_WEB_JSON}")
file(CREATE_LINK "${GT_JSON_DIR}/nlohmann" "${GT_WEB_JSON}/nlohmann" SYMBOLIC)

# The game's threads (the preference writer, scene loading, the dictionary,
# web requests) run as web workers over shared memory: every object is built
# with -pthread, and the page is served cross-origin isolated.
# Routines hand control from one coroutine to the next as a tail call.
set(GT_WEB_FLAGS -pthread -fexceptions -mtail-call)
set(GT_WEB_INCLUDES
  "${CMAKE_SOURCE_DIR}/src/platform/web/compat"
  "${WEB}/include/SDL2" "${WEB}/include" "${WEB}/include/freetype2" "${GT_WEB_JSON}")
set(GT_WEB_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# The headers the desktop build generates from build settings, made the same
# way (every src/**/NAME.h.in becomes generated/**/NAME.h).
file(GLOB_RECURSE GT_WEB_GENERATED CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/src/*.h.in")
foreach(in ${GT_WEB_GENERATED})
  string(REGEX REPLACE "\\.in$" "" out "${in}")
  configure_file("src/${in}" "${CMAKE_BINARY_DIR}/generated/${out}" @ONLY)
endforeach()

# The desktop's shared-library loading, curl transport, D-Bus notifications
# and main() stay out; the web level brings their browser counterparts.
gt_sources(GT_WEB_SRCS
  DIRS src/platform/engine src/util src/platform/sdk src/platform/desktop src/platform/web
       src/puzzle src/tuning src/progress src/sound src/flow src/economy src/words src/wordplay
       src/screens src/ads src/services src/app
  EXCLUDE "/platform/sdk/CurlLibrary\\.cpp$" "/platform/sdk/CurlTransfer\\.cpp$"
          "/platform/sdk/DBusNotifier\\.cpp$" "/platform/sdk/DesktopNotifications\\.cpp$"
          "/platform/desktop/MediaLibraries\\.cpp$" "/platform/desktop/Window\\.cpp$"
          "/app/main\\.cpp$")

# What SDL's own JavaScript calls: emscripten adds these for its SDL port,
# not for an SDL built from source. (A file, so that no shell sees the "$".)
set(GT_WEB_SDL_JS "${CMAKE_BINARY_DIR}/sdl-js-functions.json")
file(WRITE "${GT_WEB_SDL_JS}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

add_executable(glyphtrek ${GT_WEB_SRCS})
set_target_properties(glyphtrek PROPERTIES OUTPUT_NAME glyphtrek SUFFIX ".js")
target_include_directories(glyphtrek BEFORE PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_BINARY_DIR}/generated")
target_include_directories(glyphtrek SYSTEM BEFORE PRIVATE ${GT_WEB_INCLUDES})
target_compile_options(glyphtrek PRIVATE ${GT_WEB_FLAGS} ${GT_WEB_WARNINGS})
# Assets and fonts are preloaded into the page's file system at the paths
# the desktop game reads them from.
target_compile_definitions(glyphtrek PRIVATE GT_DEFAULT_ASSETS_DIR="/assets" U_STATIC_IMPLEMENTATION)
set(GT_FONT_DIR /usr/share/fonts/truetype/dejavu)
target_link_libraries(glyphtrek PRIVATE
  "${WEB}/lib/libSDL2_ttf.a" "${WEB}/lib/libfreetype.a"
  "${WEB}/lib/libSDL2_image.a" "${WEB}/lib/libpng16.a"
  "${WEB}/lib/libSDL2_mixer.a" "${WEB}/lib/libSDL2.a"
  "${WEB}/lib/libz.a" "${WEB}/lib/libcrypto.a"
  "${WEB}/lib/libicui18n.a" "${WEB}/lib/libicuuc.a" "${WEB}/lib/libicudata.a")
target_link_options(glyphtrek PRIVATE ${GT_WEB_FLAGS}
  "SHELL:-s PTHREAD_POOL_SIZE=12"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=134217728" "SHELL:-s MAXIMUM_MEMORY=1073741824"
  "SHELL:-s TOTAL_STACK=1048576"
  "SHELL:-s FETCH=1" "SHELL:-s FORCE_FILESYSTEM=1" "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString,FS]"
  "SHELL:-s EXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${GT_WEB_SDL_JS}"
  -lidbfs.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${GT_FONT_DIR}/DejaVuSans.ttf@${GT_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${GT_FONT_DIR}/DejaVuSans-Bold.ttf@${GT_FONT_DIR}/DejaVuSans-Bold.ttf"
  "SHELL:--exclude-file *README.md")

# The page around the game, copied next to glyphtrek.js.
file(GLOB GT_WEB_PAGE CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/web/page/*")
foreach(f ${GT_WEB_PAGE})
  get_filename_component(n "${f}" NAME)
  configure_file("${f}" "${CMAKE_BINARY_DIR}/${n}" COPYONLY)
endforeach()
