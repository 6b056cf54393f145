# The uninstall target: removes what the last cmake --install from this
# build directory made. Run as
#
#   cmake -DMANIFEST=<build>/install_manifest.txt -DRECORD=<build>/install_made.txt
#         -P uninstall.cmake
#
# MANIFEST is CMake's list of the files installed; RECORD the install's own
# note (install_start.cmake, install_man_index.cmake) of the directories it
# made, the manual tree it indexed and what mandb added there. The files go
# first; then what mandb added (the index itself only if the manual tree
# holds no page any more); then the directories the install made, those
# that are empty, deepest first; last, an index that is left is
# refreshed. Both lists are removed with what they list: they
# describe an install that is gone.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: no ${MANIFEST} (cmake --install writes it)")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(path IN LISTS files)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()

set(directories "")
set(index "")
set(manual "")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" notes)
  foreach(note IN LISTS notes)
    if(note MATCHES "^directory (.+)$")
      list(APPEND directories "${CMAKE_MATCH_1}")
    elseif(note MATCHES "^index (.+)$")
      list(APPEND index "${CMAKE_MATCH_1}")
    elseif(note MATCHES "^manual (.+)$")
      set(manual "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

# What mandb added: the directories of formatted pages always (they held
# only the install's), the index itself when no page is left to index.
set(pages "")
if(manual AND IS_DIRECTORY "${manual}")
  file(GLOB_RECURSE pages "${manual}/man*/*")
endif()
foreach(path IN LISTS index)
  if(IS_DIRECTORY "${path}" OR NOT pages)
    message(STATUS "Removing ${path}")
    file(REMOVE_RECURSE "${path}")
  endif()
endforeach()

# Deepest first: a longer path is never a parent of a shorter one.
set(by_depth "")
foreach(path IN LISTS directories)
  string(LENGTH "${path}" length)
  list(APPEND by_depth "${length} ${path}")
endforeach()
list(SORT by_depth COMPARE NATURAL ORDER DESCENDING)
foreach(entry IN LISTS by_depth)
  string(REGEX REPLACE "^[0-9]+ " "" path "${entry}")
  file(GLOB left LIST_DIRECTORIES true "${path}/*" "${path}/.*")
  if(IS_DIRECTORY "${path}" AND NOT left)
    message(STATUS "Removing ${path}/")
    file(REMOVE_RECURSE "${path}")
  endif()
endforeach()
# An index left (of other pages, or one the install found) is refreshed, so
# that it no longer knows the programs.
if(manual AND EXISTS "${manual}/index.db")
  find_program(mandb_program mandb NO_CACHE)
  if(mandb_program)
    message(STATUS "Refreshing the manual index: ${manual}")
    execute_process(COMMAND "${mandb_program}" --quiet "${manual}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(STATUS "mandb could not refresh the index of ${manual} (${result})")
    endif()
  endif()
endif()
file(REMOVE "${MANIFEST}" "${RECORD}")
