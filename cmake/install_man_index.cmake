# The last step of an install into a prefix of its own (no DESTDIR: a
# package's staged install leaves the index to the system's man-db): where
# mandb is found, it brings the manual index of the prefix's manual tree,
# FIGURES_MAN_TREE, up to date, so that whatis and apropos know the
# programs. Whatever mandb added to the tree (index.db, the cat directories)
# is noted in FIGURES_INSTALL_RECORD for the uninstall target. A failure
# only says so: the pages are installed, and man finds them all the same.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
find_program(mandb_program mandb NO_CACHE)
if(NOT mandb_program)
  message(STATUS "No mandb: whatis and apropos learn of the programs "
                 "once the manual index of ${FIGURES_MAN_TREE} is refreshed")
  return()
endif()
file(GLOB before LIST_DIRECTORIES true "${FIGURES_MAN_TREE}/*")
execute_process(
  COMMAND "${mandb_program}" --quiet "${FIGURES_MAN_TREE}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE said
  ERROR_VARIABLE said)
if(NOT result EQUAL 0)
  message(STATUS "mandb could not index ${FIGURES_MAN_TREE} (${result}): ${said}")
  return()
endif()
message(STATUS "Manual index: ${FIGURES_MAN_TREE}")
file(GLOB after LIST_DIRECTORIES true "${FIGURES_MAN_TREE}/*")
set(lines "manual ${FIGURES_MAN_TREE}\n")
foreach(path IN LISTS after)
  list(FIND before "${path}" found)
  if(found EQUAL -1)
    string(APPEND lines "index ${path}\n")
  endif()
endforeach()
file(APPEND "${FIGURES_INSTALL_RECORD}" "${lines}")
