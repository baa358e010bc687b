# Debian package of the programs: `cpack -G DEB` in a release build.
set(CPACK_PACKAGE_NAME toy-interpreters)
set(CPACK_PACKAGE_VENDOR "toy-interpreters developers")
set(CPACK_PACKAGE_CONTACT "toy-interpreters developers <toy-interpreters@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console interpreters of a small scripting language")
set(CPACK_PACKAGE_DESCRIPTION
  "Three console programs that run scripts of a small scripting language:\n"
  "line-interpreter (the line dialect, with a canvas library that draws lines\n"
  "in a window), semicolon-interpreter and semicolon-interpreter-core (the\n"
  "semicolon dialect with its full and its core keyword set); and\n"
  "toy-language-server, which gives editors their diagnostics, symbols,\n"
  "definitions, hover and completion.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders that installing makes on the way get 0755 whatever the umask, as
# Debian wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Debian revision comes from the first line of packaging/changelog, whose
# upstream version must be the project's.
file(STRINGS packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^toy-interpreters \\(([^-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: no version on the first line")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog is at ${CMAKE_MATCH_1}, the project at ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The Debian changelog and the lintian overrides belong to the package alone,
# so they are put in its staging tree, not installed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake)
set(CPACK_TOY_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_TOY_DOCDIR ${CMAKE_INSTALL_DOCDIR})
# A stripped program still has the compiler's .comment and .note sections.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program line-interpreter semicolon-interpreter semicolon-interpreter-core toy-language-server)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The runtime libraries are read off the programs when dpkg-shlibdeps
# (dpkg-dev) is there; otherwise they are named by hand. SDL2 is named
# either way: line-interpreter loads it only when a script first needs its
# window, so dpkg-shlibdeps cannot see it (2.0.22 is the first to read the
# video driver hint that the program sets).
set(sdl2_package "libsdl2-2.0-0 (>= 2.0.22)")
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_EXECUTABLE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${sdl2_package}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgmp10, libutf8proc2, ${sdl2_package}, libx11-6")
endif()

include(CPack)
