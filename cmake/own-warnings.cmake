# The compiler's warnings, and with FIGURES_WERROR warnings as errors, on the
# project's own targets alone: every target defined in a directory of this
# source tree, but none built from others' sources (GoogleTest, when
# FIGURES_GTEST_SOURCE builds it with the tests). Called once every target
# is defined.
function(figures_own_target_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                               $<$<BOOL:${FIGURES_WERROR}>:-Werror>)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${subdirectory} NORMALIZE own)
    if(own)
      figures_own_target_warnings(${subdirectory})
    endif()
  endforeach()
endfunction()
