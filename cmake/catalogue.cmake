# The catalogue of the figure programs (frame/catalogue.txt), read at
# configure time (the configure runs again when the file changes) for the
# C++ and for the site's build. figures_read_catalogue(FILE DIR) reads FILE,
# writes DIR/frame/catalogue_rows.inc, the rows as C++ initializers for
# frame/catalogue.hpp, and sets:
#   FIGURES_CATALOGUE                 the figure programs' names, in the
#                                     file's order
#   FIGURES_CATALOGUE_LISTING         the name of the program that lists
#                                     them (its row's input is "lists"),
#                                     empty when no row says so
#   FIGURES_CATALOGUE_<name>_INPUT    rows, fixed or lists
#   FIGURES_CATALOGUE_<name>_OUTPUT   text or codes
#   FIGURES_CATALOGUE_<name>_SUMMARY  what it draws
#   FIGURES_CATALOGUE_<name>_QUOTED   the summary as a C++ and JSON string
#   FIGURES_CATALOGUE_DIR             DIR, the include directory
function(figures_read_catalogue file dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(names "")
  set(listing "")
  set(settings "")
  set(rows "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # CMake's lists would cut a line at a semicolon and join the lines
    # between square brackets.
    if(line MATCHES "[][;]")
      message(FATAL_ERROR "${file}: a semicolon or a square bracket in: ${line}")
    endif()
    if(NOT line MATCHES "^([a-z][a-z0-9_]*)[ \t]+(rows|fixed|lists)[ \t]+(text|codes)[ \t]+(.+)$")
      message(FATAL_ERROR "${file}: not a row (program, rows or fixed or lists, text or codes, "
                          "summary): ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    if(name IN_LIST names OR name STREQUAL listing)
      message(FATAL_ERROR "${file}: ${name} twice")
    endif()
    set(prefix FIGURES_CATALOGUE_${name})
    set(${prefix}_INPUT ${CMAKE_MATCH_2})
    set(${prefix}_OUTPUT ${CMAKE_MATCH_3})
    set(${prefix}_SUMMARY "${CMAKE_MATCH_4}")
    string(REPLACE "\\" "\\\\" quoted "${CMAKE_MATCH_4}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    set(${prefix}_QUOTED "\"${quoted}\"")
    list(APPEND settings ${prefix}_INPUT ${prefix}_OUTPUT ${prefix}_SUMMARY ${prefix}_QUOTED)
    # The program that lists the others is no row of the C++ table.
    if(${prefix}_INPUT STREQUAL "lists")
      if(listing)
        message(FATAL_ERROR "${file}: ${listing} and ${name} both list the programs")
      endif()
      set(listing ${name})
      continue()
    endif()
    list(APPEND names ${name})
    set(asks_rows true)
    if(${prefix}_INPUT STREQUAL "fixed")
      set(asks_rows false)
    endif()
    set(writes_control_codes false)
    if(${prefix}_OUTPUT STREQUAL "codes")
      set(writes_control_codes true)
    endif()
    string(APPEND rows
           "{\"${name}\", ${${prefix}_QUOTED}, ${asks_rows}, ${writes_control_codes}},\n")
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${file}: no row")
  endif()

  # Rewritten only when the rows change, so that a configure rebuilds
  # nothing else.
  set(FIGURES_CATALOGUE_DIR ${dir})
  set(header
      "// The rows of frame/catalogue.txt, written by the configure
// (cmake/catalogue.cmake): edit that file, not this one.
@rows@")
  file(CONFIGURE OUTPUT ${FIGURES_CATALOGUE_DIR}/frame/catalogue_rows.inc CONTENT "${header}" @ONLY)

  set(FIGURES_CATALOGUE ${names} PARENT_SCOPE)
  set(FIGURES_CATALOGUE_LISTING "${listing}" PARENT_SCOPE)
  foreach(setting IN LISTS settings ITEMS FIGURES_CATALOGUE_DIR)
    set(${setting} "${${setting}}" PARENT_SCOPE)
  endforeach()
endfunction()
