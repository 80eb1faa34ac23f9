# The browser build's dependencies, under the same target names the desktop build finds on the
# system, so the rest of the build is the same for both. SDL2, Bullet and Dear ImGui are built
# for WebAssembly from Debian's source packages by scripts/web_deps.sh into FC_WEB_DEPS;
# nlohmann-json and stb are header-only and come from their Debian packages as they are.
set(FC_WEB_DEPS "${CMAKE_BINARY_DIR}/../web-deps/prefix" CACHE PATH
    "Where scripts/web_deps.sh installed the WebAssembly libraries")
get_filename_component(FC_WEB_DEPS "${FC_WEB_DEPS}" ABSOLUTE)
foreach(lib SDL2 BulletDynamics BulletCollision LinearMath imgui stb)
  if(NOT EXISTS "${FC_WEB_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "${FC_WEB_DEPS}/lib/lib${lib}.a is missing: run scripts/web_deps.sh first")
  endif()
endforeach()

# Debian's header-only packages, seen from the cross compiler: only these folders, so no
# other system header can stand in for emscripten's own.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set(fc_web_json "${CMAKE_BINARY_DIR}/web-system-headers")
file(MAKE_DIRECTORY "${fc_web_json}")
file(CREATE_LINK /usr/include/nlohmann "${fc_web_json}/nlohmann" SYMBOLIC)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${fc_web_json}")

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${FC_WEB_DEPS}/include/SDL2")
target_link_libraries(SDL2::SDL2 INTERFACE "${FC_WEB_DEPS}/lib/libSDL2.a")

add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
target_include_directories(PkgConfig::IMGUI SYSTEM INTERFACE "${FC_WEB_DEPS}/include/imgui"
                           /usr/include/stb)
target_link_libraries(PkgConfig::IMGUI INTERFACE "${FC_WEB_DEPS}/lib/libimgui.a"
                      "${FC_WEB_DEPS}/lib/libstb.a")

# WebGL 2 through emscripten's GLES 3 headers, behind the epoxy header the engine includes.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/cmake/web/include")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${FC_WEB_DEPS}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${FC_WEB_DEPS}/lib/libBulletDynamics.a"
                      "${FC_WEB_DEPS}/lib/libBulletCollision.a" "${FC_WEB_DEPS}/lib/libLinearMath.a")

# The engine reports bad input by throwing (the console, the scene loader): keep C++
# exceptions, which emscripten turns off by default. (EM_ASM's $0 arguments are not a fault.)
add_compile_options(-fexceptions -Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions)
set(FC_TESTS OFF CACHE BOOL "" FORCE)
set(FC_BENCH OFF CACHE BOOL "" FORCE)
# emcc runs its JavaScript optimiser on the system's node, which finds Debian's node modules
# (acorn) only through NODE_PATH; every link gets it, whoever starts the build.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
