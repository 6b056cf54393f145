# Reliability checks outside the GoogleTest program, included from
# tests/CMakeLists.txt.

# The fuzz corpus of the row-count read (tests/fuzz), replayed as regression
# cases in every build.
add_executable(row_count_replay fuzz/replay.cpp fuzz/row_count_fuzz.cpp)
target_link_libraries(row_count_replay PRIVATE frame)
target_include_directories(row_count_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME ReliabilityFuzzCorpus
  COMMAND row_count_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)

if(NOT FIGURES_SANITIZE)
  # Every program once under valgrind, 4 rows: no memory error, no leak.
  find_program(VALGRIND valgrind)
  if(VALGRIND)
    foreach(program IN LISTS FIGURES_PROGRAMS)
      add_test(NAME ReliabilityValgrind.${program}
        COMMAND sh -c "printf '4\\n' | \"$0\" --error-exitcode=99 --leak-check=full \"$1\" >/dev/null"
                ${VALGRIND} $<TARGET_FILE:${program}>)
    endforeach()
  endif()

  # Every program once more with UndefinedBehaviorSanitizer alone (signed
  # overflow included), in bin/ubsan: about as fast as the plain build, so
  # the row counts that write gigabytes, too slow for the sanitizer build, run
  # on these as well.
  get_target_property(frame_sources frame SOURCES)
  list(TRANSFORM frame_sources PREPEND ${PROJECT_SOURCE_DIR}/frame/)
  add_library(frame_ubsan STATIC ${frame_sources})
  target_include_directories(frame_ubsan PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(frame_ubsan PUBLIC -fsanitize=undefined -fno-sanitize-recover=all)
  target_link_options(frame_ubsan PUBLIC -fsanitize=undefined)
  foreach(program IN LISTS FIGURES_PROGRAMS)
    get_target_property(program_sources ${program} SOURCES)
    add_executable(${program}_ubsan ${program_sources})
    target_link_libraries(${program}_ubsan PRIVATE frame_ubsan)
    set_target_properties(${program}_ubsan PROPERTIES
      OUTPUT_NAME ${program} RUNTIME_OUTPUT_DIRECTORY ${FIGURES_BIN_DIR}/ubsan)
    add_dependencies(figure_tests ${program}_ubsan)
  endforeach()
  target_compile_definitions(figure_tests PRIVATE UBSAN_PROGRAMS="ubsan")
endif()
