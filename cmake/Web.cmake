# The web build (emscripten): the three programs as WebAssembly for the page
# in web/. GMP comes built for WebAssembly, and utf8proc as source, from
# web/libs.sh; there is no window toolkit, the canvas draws on the page.
set(WEB_LIBS "" CACHE PATH "The folder that web/libs.sh filled")
if(NOT EXISTS "${WEB_LIBS}/gmp/lib/libgmp.a" OR NOT EXISTS "${WEB_LIBS}/utf8proc/utf8proc.c")
  message(FATAL_ERROR "WEB_LIBS=${WEB_LIBS} holds no libraries; run web/libs.sh DIR and pass -DWEB_LIBS=DIR")
endif()
enable_language(C)

# The languages' failures travel as exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(web_gmpxx INTERFACE)
target_include_directories(web_gmpxx SYSTEM INTERFACE ${WEB_LIBS}/gmp/include)
target_link_libraries(web_gmpxx INTERFACE ${WEB_LIBS}/gmp/lib/libgmpxx.a ${WEB_LIBS}/gmp/lib/libgmp.a)
add_library(PkgConfig::GMPXX ALIAS web_gmpxx)

add_library(web_utf8proc STATIC ${WEB_LIBS}/utf8proc/utf8proc.c)
target_compile_definitions(web_utf8proc PUBLIC UTF8PROC_STATIC)
target_compile_options(web_utf8proc PRIVATE -w)  # not our code
target_include_directories(web_utf8proc SYSTEM PUBLIC ${WEB_LIBS}/utf8proc)
add_library(PkgConfig::UTF8PROC ALIAS web_utf8proc)

# The tests run the desktop programs; the page has its own (tests/web).
set(BUILD_TESTING OFF)

# Emscripten's optimizer, run at link time, needs Debian's acorn module.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
