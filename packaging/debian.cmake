# Run by cpack after it has installed everything into its staging tree and
# before it makes the package (CPACK_PRE_BUILD_SCRIPTS); the CPACK_ variables
# come from the build's CPackConfig.cmake.
#
# For the Debian package: checks that the programs went to games/, where the
# package's section says they are; writes Debian's changelog, compressed with
# gzip -9n, dated SOURCE_DATE_EPOCH when that is set (so that two builds of
# one commit give the same bytes) and the time of packaging otherwise; adds
# the package's lintian overrides; and gives every directory mode 755.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

if(NOT CPACK_FIGURES_PROGRAM_DIR STREQUAL "games")
  message(
    FATAL_ERROR
      "This build installs the programs to ${CPACK_FIGURES_PROGRAM_DIR}/; "
      "the Debian package puts them in /usr/games. Build it with the package preset: "
      "cmake --workflow --preset package (or configure with -DFIGURES_INSTALL_PROGRAM_DIR=games).")
endif()

if(CPACK_DEBIAN_PACKAGE_MAINTAINER)
  set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
else()
  set(maintainer "${CPACK_PACKAGE_CONTACT}")
endif()
set(package "${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(upstream_version "${CPACK_PACKAGE_VERSION}")
# RFC 5322 date, as in every Debian changelog; string(TIMESTAMP) takes
# SOURCE_DATE_EPOCH when it is set, and writes day and month names in English.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)

file(READ "${CPACK_FIGURES_CHANGELOG}" template)
string(CONFIGURE "${template}" text @ONLY)
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc_dir "${root}/${CPACK_FIGURES_DOC_DIR}")
set(changelog "${doc_dir}/changelog.Debian")
file(WRITE "${changelog}" "${text}")
execute_process(COMMAND gzip -9 -n -f "${changelog}" COMMAND_ERROR_IS_FATAL ANY)
# Modes as cmake --install gives, whatever the umask of the one packaging.
file(CHMOD "${changelog}.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Copied, not file(INSTALL)ed: what that installs would go into cpack's
# manifest under its full path in the staging tree.
set(overrides_dir "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides_dir}")
file(COPY_FILE "${CPACK_FIGURES_LINTIAN_OVERRIDES}" "${overrides_dir}/${package}")
file(CHMOD "${overrides_dir}/${package}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Every directory 755, as Debian's dh_fixperms leaves them: the install makes
# them with the mode the umask lets through, and the package would keep it.
file(GLOB_RECURSE directories LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS directories ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(
      CHMOD
      "${path}"
      PERMISSIONS
      OWNER_READ
      OWNER_WRITE
      OWNER_EXECUTE
      GROUP_READ
      GROUP_EXECUTE
      WORLD_READ
      WORLD_EXECUTE)
  endif()
endforeach()
