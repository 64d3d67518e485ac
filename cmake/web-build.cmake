# SPDX-License-Identifier: MIT
# The web page: the portable core and the emulated adapter in WebAssembly,
# and the page's own files beside them, in LUMO16_WEB_PAGE_DIR.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(LUMO16_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page is left")

include(cmake/core-sources.cmake)
add_executable(lumo16
  ${LUMO16_CORE_SOURCES} app/main.cpp
  ${LUMO16_ADAPTER_SOURCES}
  platform/console/key_script.cpp
  platform/web/console_web.cpp platform/web/platform_web.cpp)
target_include_directories(lumo16 PRIVATE ${CMAKE_SOURCE_DIR})
# The same numbers as every other target: no fused operations, no fast-math.
target_compile_options(lumo16 PRIVATE -Wall -Wextra -ffp-contract=off -fno-fast-math -DLUMO16_TARGET_WEB=1)
target_link_options(lumo16 PRIVATE
  # One fresh instance of the program for every run, each in a worker of its own.
  -sMODULARIZE=1 -sEXPORT_NAME=createLumo16 -sENVIRONMENT=worker
  -sEXPORTED_RUNTIME_METHODS=ccall,FS -sEXPORTED_FUNCTIONS=_main,_setenv,_exit,_malloc -sEXIT_RUNTIME=1
  # Key waits and polls give the browser its turn. Nothing on the way from
  # main to them is called through a pointer.
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1
  -sALLOW_MEMORY_GROWTH=1)
set_target_properties(lumo16 PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${LUMO16_WEB_PAGE_DIR})

# The example scenes, for the page to offer.
file(GLOB EXAMPLE_SCENES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/*.scn)
set(SCENES_JS ${LUMO16_WEB_PAGE_DIR}/scenes.js)
add_custom_command(
  OUTPUT ${SCENES_JS}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SCENES_JS} "-DSCENES=${EXAMPLE_SCENES}" -P
          ${CMAKE_SOURCE_DIR}/cmake/web-scenes.cmake
  DEPENDS ${EXAMPLE_SCENES} ${CMAKE_SOURCE_DIR}/cmake/web-scenes.cmake
  COMMENT "Gathering the example scenes for the page"
  VERBATIM)

# The page names the version and links to the licence, which it carries.
configure_file(${CMAKE_SOURCE_DIR}/platform/web/page/index.html ${LUMO16_WEB_PAGE_DIR}/index.html @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${LUMO16_WEB_PAGE_DIR}/LICENSE.txt COPYONLY)
set(PAGE_FILES page.css favicon.svg page.js program_run.js kept_scene.js scene_store.js screen_fit.js worker.js)
set(PAGE_OUTPUTS "")
foreach(name IN LISTS PAGE_FILES)
  add_custom_command(
    OUTPUT ${LUMO16_WEB_PAGE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/page/${name} ${LUMO16_WEB_PAGE_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/${name})
  list(APPEND PAGE_OUTPUTS ${LUMO16_WEB_PAGE_DIR}/${name})
endforeach()
add_custom_target(page ALL DEPENDS ${SCENES_JS} ${PAGE_OUTPUTS})
