# Debian package of the three programs: `cpack -G DEB` in a release build.
set(CPACK_PACKAGE_NAME toy-interpreters)
set(CPACK_PACKAGE_VENDOR "toy-interpreters developers")
set(CPACK_PACKAGE_CONTACT "toy-interpreters developers <toy-interpreters@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console interpreters of a small scripting language")
set(CPACK_PACKAGE_DESCRIPTION
  "Three console programs that run scripts of a small scripting language:\n"
  "line-interpreter (the line dialect, with a canvas library that draws lines\n"
  "in a window), semicolon-interpreter and semicolon-interpreter-core (the\n"
  "semicolon dialect with its full and its core keyword set).")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The runtime libraries are read off the programs when dpkg-shlibdeps
# (dpkg-dev) is there; otherwise they are named by hand.
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_EXECUTABLE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libgmp10, libgmpxx4ldbl, libutf8proc2, libsdl2-2.0-0")
endif()

include(CPack)
