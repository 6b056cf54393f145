# The catalogue's reader (cmake/catalogue.cmake) on catalogues of its own:
# the rows it writes for the C++ and the settings it gives the site's build,
# and the lines it refuses, each for its reason. A scratch directory is made
# in WORK and removed, also when a check fails.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK=<directory> -P catalogue_test.cmake
#
# With -DREAD=<file> it only reads that file, into WORK/read: a refused line
# ends the run, so each refused case is a run of its own.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/catalogue.cmake)
if(DEFINED READ)
  figures_read_catalogue(${READ} ${WORK}/read)
  return()
endif()

set(scratch ${WORK}/catalogue_test)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(failures "")

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    set(failures "${failures}${what}:\n  got      [${actual}]\n  expected [${expected}]\n"
        PARENT_SCOPE)
  endif()
endfunction()

# Comments, blank lines, blanks and tabs around the columns, a fixed figure
# that writes codes, and a summary with a quotation mark and a backslash,
# which the C++ and JSON strings escape.
set(file ${scratch}/accepted.txt)
file(WRITE ${file} "# a comment\n\n  alpha_1   rows text\t  a \"quoted\" back\\slash, 2i-1  \n"
                   "lister lists text  the others\n" "beta fixed\tcodes  b\n")
figures_read_catalogue(${file} ${scratch}/accepted)
expect_equal("the names" "${FIGURES_CATALOGUE}" "alpha_1;beta")
expect_equal("the program that lists" "${FIGURES_CATALOGUE_LISTING}" "lister")
expect_equal("lister's summary" "${FIGURES_CATALOGUE_lister_SUMMARY}" "the others")
expect_equal("alpha_1's input" "${FIGURES_CATALOGUE_alpha_1_INPUT}" "rows")
expect_equal("alpha_1's output" "${FIGURES_CATALOGUE_alpha_1_OUTPUT}" "text")
expect_equal("alpha_1's summary" "${FIGURES_CATALOGUE_alpha_1_SUMMARY}"
             "a \"quoted\" back\\slash, 2i-1")
expect_equal("alpha_1's quoted summary" "${FIGURES_CATALOGUE_alpha_1_QUOTED}"
             "\"a \\\"quoted\\\" back\\\\slash, 2i-1\"")
expect_equal("beta's input" "${FIGURES_CATALOGUE_beta_INPUT}" "fixed")
expect_equal("beta's output" "${FIGURES_CATALOGUE_beta_OUTPUT}" "codes")
expect_equal("the include directory" "${FIGURES_CATALOGUE_DIR}" "${scratch}/accepted")
file(STRINGS ${scratch}/accepted/frame/catalogue_rows.inc rows REGEX "^{")
expect_equal(
  "the C++ rows"
  "${rows}"
  "{\"alpha_1\", \"a \\\"quoted\\\" back\\\\slash, 2i-1\", true, false},;{\"beta\", \"b\", false, true},"
)

# refused(CASE TEXT REASON): a catalogue of TEXT ends the read with REASON.
function(refused case text reason)
  set(file ${scratch}/${case}.txt)
  file(WRITE ${file} "${text}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DWORK=${scratch}/${case} -DREAD=${file} -P
            ${CMAKE_CURRENT_LIST_FILE} RESULT_VARIABLE status ERROR_VARIABLE error)
  # CMake wraps the message's lines.
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  string(FIND "${error}" "${reason}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    set(failures "${failures}${case}: status ${status}, not \"${reason}\":\n${error}\n"
        PARENT_SCOPE)
  endif()
endfunction()
refused(semicolon "alpha rows text one; two\n" "a semicolon or a square bracket in")
refused(brackets "alpha rows text [one\nbeta rows text two]\n" "a semicolon or a square bracket in")
refused(input "alpha many text one\n" "not a row")
refused(output "alpha rows plain one\n" "not a row")
refused(no_summary "alpha rows text\n" "not a row")
refused(name "Alpha rows text one\n" "not a row")
refused(twice "alpha rows text one\nbeta rows text two\nalpha fixed text three\n" "alpha twice")
refused(no_row "# only a comment\n\n" "no row")
refused(no_figure "lister lists text the others\n" "no row")
refused(two_lists "one lists text a\ntwo lists text b\nalpha rows text c\n" "one and two both list")
refused(listed_twice "alpha rows text a\nalpha lists text b\n" "alpha twice")

file(REMOVE_RECURSE ${scratch})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
