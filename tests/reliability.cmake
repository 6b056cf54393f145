# Reliability checks outside the GoogleTest program, included from
# tests/CMakeLists.txt.

# The fuzz corpus of the row-count read (tests/fuzz), replayed as regression
# cases in every build.
add_executable(row_count_replay fuzz/replay.cpp fuzz/row_count_fuzz.cpp)
target_link_libraries(row_count_replay PRIVATE frame test_support)
target_include_directories(row_count_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME ReliabilityFuzzCorpus COMMAND row_count_replay
                                            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)

# Every program once under valgrind, 4 rows: no memory error, no leak. Not
# in the sanitizer build, whose programs valgrind cannot run.
find_program(VALGRIND valgrind)
if(NOT VALGRIND AND NOT FIGURES_SANITIZE)
  message(STATUS "No valgrind: the tests ReliabilityValgrind.* (each program under valgrind) "
                 "are left out")
endif()
if(VALGRIND AND NOT FIGURES_SANITIZE)
  foreach(program IN LISTS FIGURES_EVERY_PROGRAM)
    add_test(
      NAME ReliabilityValgrind.${program}
      COMMAND
        sh -c "printf '4\\n' | \"$0\" --error-exitcode=99 --leak-check=full \"$1\" >/dev/null"
        ${VALGRIND} $<TARGET_FILE:${program}>)
  endforeach()
endif()
