# Run by CPack on the staging tree of the Debian package, before it is built:
# adds the Debian changelog (compressed with gzip -9n, for reproducible
# packages) and the lintian overrides.
set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/debian-files)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

file(COPY_FILE ${CPACK_TOY_PACKAGING_DIR}/changelog ${work}/changelog.Debian)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
execute_process(COMMAND ${GZIP_EXECUTABLE} -9n ${work}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE ${CPACK_TOY_PACKAGING_DIR}/lintian-overrides ${work}/${CPACK_PACKAGE_NAME})

# The paths above are in the staging tree already: no DESTDIR in front.
unset(ENV{DESTDIR})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(permissions FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL ${work}/changelog.Debian.gz DESTINATION ${usr}/${CPACK_TOY_DOCDIR} ${permissions})
file(INSTALL ${work}/${CPACK_PACKAGE_NAME} DESTINATION ${usr}/share/lintian/overrides ${permissions})
