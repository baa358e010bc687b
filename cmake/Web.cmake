# The web build (emscripten): the three programs as WebAssembly for the page
# in web/. GMP comes built for WebAssembly, and utf8proc as source, from
# web/libs.sh; there is no window toolkit, the canvas draws on the page.
set(WEB_LIBS "" CACHE PATH "The folder that web/libs.sh filled")
if(NOT EXISTS "${WEB_LIBS}/gmp/lib/libgmp.a" OR NOT EXISTS "${WEB_LIBS}/utf8proc/utf8proc.c")
  message(FATAL_ERROR "WEB_LIBS=${WEB_LIBS} holds no libraries; run web/libs.sh DIR and pass -DWEB_LIBS=DIR")
endif()
enable_language(C)

# How a program waits for the user (a line of input, the canvas's close
# button): through JSPI, which suspends WebAssembly itself and lets the
# languages' failures travel as WebAssembly exceptions; or, for browsers
# without JSPI, through Asyncify, which takes JavaScript exceptions. Those
# put a JavaScript call on the stack wherever a call may throw, which the
# line executor can afford since a script's call takes none.
set(WEB_WAIT jspi CACHE STRING "How the programs wait for the user: jspi or asyncify")
set_property(CACHE WEB_WAIT PROPERTY STRINGS jspi asyncify)
if(WEB_WAIT STREQUAL "jspi")
  set(web_exceptions -fwasm-exceptions)
elseif(WEB_WAIT STREQUAL "asyncify")
  set(web_exceptions -fexceptions)
else()
  message(FATAL_ERROR "WEB_WAIT is jspi or asyncify, not '${WEB_WAIT}'")
endif()
add_compile_options(${web_exceptions})
add_link_options(${web_exceptions})

add_library(web_gmpxx INTERFACE)
target_include_directories(web_gmpxx SYSTEM INTERFACE ${WEB_LIBS}/gmp/include)
target_link_libraries(web_gmpxx INTERFACE ${WEB_LIBS}/gmp/lib/libgmpxx.a ${WEB_LIBS}/gmp/lib/libgmp.a)
add_library(PkgConfig::GMPXX ALIAS web_gmpxx)

add_library(web_utf8proc STATIC ${WEB_LIBS}/utf8proc/utf8proc.c)
target_compile_definitions(web_utf8proc PUBLIC UTF8PROC_STATIC)
target_compile_options(web_utf8proc PRIVATE -w)  # not our code
target_include_directories(web_utf8proc SYSTEM PUBLIC ${WEB_LIBS}/utf8proc)
add_library(PkgConfig::UTF8PROC ALIAS web_utf8proc)

# Boost's headers of the machine (header-only, no code of the platform),
# through a folder that holds them alone, so that no other system header
# comes before emscripten's.
find_path(WEB_BOOST_ROOT boost/unordered/unordered_flat_map.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/boost-headers)
file(CREATE_LINK ${WEB_BOOST_ROOT}/boost ${CMAKE_BINARY_DIR}/boost-headers/boost SYMBOLIC)
add_library(web_boost INTERFACE)
target_include_directories(web_boost SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/boost-headers)
add_library(Boost::headers ALIAS web_boost)

# The tests run the desktop programs; the page has its own (tests/web).
set(BUILD_TESTING OFF)

# Emscripten's optimizer, run at link time, needs Debian's acorn module.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
