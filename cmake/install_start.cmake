# The first step of every install (cmake --install, and the packages'
# staged installs): notes in FIGURES_INSTALL_RECORD the directories of
# FIGURES_INSTALL_DIRS (relative to the prefix) that do not exist yet, and
# the prefix itself if it does not, so that the uninstall target
# (cmake/uninstall.cmake) removes exactly the directories the install made.
# The first line names the place installed to.
# CMake's own install_manifest.txt lists the files.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made "")
foreach(dir IN LISTS FIGURES_INSTALL_DIRS)
  set(path "${root}/${dir}")
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  while(NOT EXISTS "${path}")
    list(APPEND made "directory ${path}")
    cmake_path(GET path PARENT_PATH path)
  endwhile()
endforeach()
# Installed again into the same place: what the earlier installs made is
# still the install's to remove.
set(noted "")
if(EXISTS "${FIGURES_INSTALL_RECORD}")
  file(STRINGS "${FIGURES_INSTALL_RECORD}" noted)
  list(POP_FRONT noted first)
  if(NOT first STREQUAL "prefix ${root}")
    set(noted "")
  endif()
endif()
list(PREPEND made "prefix ${root}" ${noted})
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" lines)
file(WRITE "${FIGURES_INSTALL_RECORD}" "${lines}\n")
