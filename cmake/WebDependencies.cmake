# The browser build's outside libraries: static WebAssembly builds of the same libraries the
# desktop takes from the system, made by shell/web/build-libs.sh into WINGFIRE_WEB_LIBS. They are
# given the imported names the desktop's find modules give, so the rest of the tree links them
# the same way. Fonts come from files shipped in the pack, so there is no fontconfig.
set(WINGFIRE_WEB_LIBS "" CACHE PATH "Prefix of the WebAssembly libraries (shell/web/build-libs.sh)")
if(NOT EXISTS "${WINGFIRE_WEB_LIBS}/.complete")
  message(FATAL_ERROR "WINGFIRE_WEB_LIBS='${WINGFIRE_WEB_LIBS}' holds no complete library build; "
                      "run shell/web/build-libs.sh (scripts/web.sh does)")
endif()

function(wingfire_web_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(paths "")
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND paths "${WINGFIRE_WEB_LIBS}/lib/lib${lib}.a")
  endforeach()
  set(includes "${WINGFIRE_WEB_LIBS}/include")
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes "${WINGFIRE_WEB_LIBS}/include/${dir}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${paths}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${includes}")
endfunction()

find_package(Threads REQUIRED)
wingfire_web_library(ZLIB::ZLIB LIBS z)
wingfire_web_library(PNG::PNG LIBS png16 z)
wingfire_web_library(PkgConfig::LIBDEFLATE LIBS deflate)
wingfire_web_library(SQLite::SQLite3 LIBS sqlite3)
wingfire_web_library(PkgConfig::JSONCPP LIBS jsoncpp)
wingfire_web_library(PkgConfig::PUGIXML LIBS pugixml)
wingfire_web_library(PkgConfig::FREETYPE LIBS freetype z INCLUDES freetype2)
# SDL2main is not needed: the page calls main itself.
wingfire_web_library(PkgConfig::SDL2 LIBS SDL2_mixer SDL2 INCLUDES SDL2)
set(RAPIDJSON_INCLUDE_DIR "${WINGFIRE_WEB_LIBS}/include")
