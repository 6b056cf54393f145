# Run by cpack for the Windows ZIP after it has installed everything into its
# staging tree and before it packs it (CPACK_PRE_BUILD_SCRIPTS).
#
# A ZIP keeps each member's modification time, which is when the build made
# the file: every file and folder is dated SOURCE_DATE_EPOCH when that is
# set, so that two builds of one commit give the same bytes.
if(NOT CPACK_GENERATOR STREQUAL "ZIP" OR NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()

file(GLOB_RECURSE members LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${members}
                        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
