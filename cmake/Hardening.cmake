# Debian's hardening flags (fortify, stack protector, format checks, relro,
# bind now) as dpkg-buildflags gives them, and position-independent
# executables. On by default in Release builds, which are the ones packaged;
# the sanitizer and fuzz builds keep their own flags.
find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
set(hardening_default OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND DPKG_BUILDFLAGS_EXECUTABLE)
  set(hardening_default ON)
endif()
option(DEBIAN_HARDENING "Build with the hardening flags of dpkg-buildflags" ${hardening_default})

function(debian_build_flags kind out)
  # From the source folder, so that -ffile-prefix-map makes paths relative to it.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS_EXECUTABLE} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # Debug information and the optimisation level stay the build type's.
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(DEBIAN_HARDENING)
  if(NOT DPKG_BUILDFLAGS_EXECUTABLE)
    message(FATAL_ERROR "DEBIAN_HARDENING needs dpkg-buildflags (package dpkg-dev)")
  endif()
  debian_build_flags(CPPFLAGS cpp_flags)
  debian_build_flags(CXXFLAGS cxx_flags)
  debian_build_flags(LDFLAGS ld_flags)
  add_compile_options(${cpp_flags} ${cxx_flags})
  add_link_options(${ld_flags})
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  message(STATUS "Hardening flags: ${cpp_flags} ${cxx_flags} ${ld_flags}")
endif()
