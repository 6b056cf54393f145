# Included by tests/CMakeLists.txt in the Windows build (cross-compiled with
# mingw-w64): its tests are a host build of their own (wine/CMakeLists.txt),
# made here and run by this build's ctest, against this build's programs
# under its emulator.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The Windows build's tests run its programs under wine, which was not found; "
                      "install wine, or configure with -DBUILD_TESTING=OFF.")
endif()

# The Windows side of the console tests: runs a program on its console and
# reports the console's modes around it.
add_executable(console_session ${CMAKE_CURRENT_SOURCE_DIR}/wine/console_session.cpp)
target_link_options(console_session PRIVATE -static)

list(JOIN FIGURES_DRAWING_PROGRAMS " " drawing_programs)
# The emulator's words, separated by '|' on the way to the host build.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "|" emulator)

include(ExternalProject)
set(host_build ${CMAKE_CURRENT_BINARY_DIR}/host)
ExternalProject_Add(
  wine_tests
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/wine
  BINARY_DIR ${host_build}
  LIST_SEPARATOR |
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
             -DFIGURES_WERROR=${FIGURES_WERROR}
             -DFIGURES_SOURCE_DIR=${PROJECT_SOURCE_DIR}
             -DFIGURES_CATALOGUE_DIR=${FIGURES_CATALOGUE_DIR}
             -DFIGURES_TESTED_BIN_DIR=${FIGURES_BIN_DIR}
             -DFIGURES_EMULATOR=${emulator}
             -DFIGURES_CONSOLE_SESSION=$<TARGET_FILE:console_session>
             -DFIGURES_LISTING_PROGRAM=${FIGURES_LISTING_PROGRAM}
             -DFIGURES_DRAWING_PROGRAMS=${drawing_programs}
             -DFIGURES_PACKAGE=${CPACK_PACKAGE_NAME}
             -DFIGURES_VERSION=${PROJECT_VERSION}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS ${FIGURES_EVERY_PROGRAM} console_session)

# The wine prefix, made (or brought up to date) before the first test, with
# a wine server that stays while the tests run (start_wine.sh).
get_filename_component(wine_dir ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(FIGURES_WINESERVER wineserver HINTS ${wine_dir} REQUIRED)
add_test(NAME WinePrefix COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/start_wine.sh
                                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${FIGURES_WINESERVER})
set_tests_properties(WinePrefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300 ENVIRONMENT
                                           WINEDEBUG=-all)

# The ZIP (packaging/windows.cmake), made twice, and a program from it.
add_test(NAME PackagingWindowsZip
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows_zip_test.sh ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION} ${CMAKE_CROSSCOMPILING_EMULATOR} ${FIGURES_EVERY_PROGRAM})
set_tests_properties(
  PackagingWindowsZip
  PROPERTIES LABELS packaging FIXTURES_REQUIRED wine_prefix ENVIRONMENT
             "WINEDEBUG=-all;CMAKE=${CMAKE_COMMAND};CPACK=${CMAKE_CPACK_COMMAND}")

# The host build's tests, once it is built.
set(host_tests ${CMAKE_CURRENT_BINARY_DIR}/wine_tests.cmake)
file(
  WRITE ${host_tests}
  "if(EXISTS \"${host_build}/CTestTestfile.cmake\")
  include(\"${host_build}/CTestTestfile.cmake\")
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${host_tests})
