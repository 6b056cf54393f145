# How the programs are kept free of the C++ runtime (CMakeLists.txt at the
# top): sets FIGURES_NO_RUNTIME_OPTIONS (the frame's and the figures' compile
# options) and FIGURES_NO_RUNTIME_LINK_OPTIONS (the programs' link options),
# and says in one line when the compiler flags make the programs call part of
# the runtime.
set(FIGURES_NO_RUNTIME_OPTIONS -fno-exceptions -fno-rtti)
set(FIGURES_NO_RUNTIME_LINK_OPTIONS "")
if(WIN32)
  return()
endif()

# The C++ library and the compiler's support library as static archives
# (g++ and clang++ with either C++ library; zig links its own libc++ so
# anyway), and no shared library that nothing calls (clang++ names the math
# library in every link). A WebAssembly module is linked whole anyway: the
# flags are unused there, and clang says so at every link.
set(CMAKE_REQUIRED_QUIET ON)
set(options -static-libstdc++ -static-libgcc LINKER:--as-needed)
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(options "")
endif()
foreach(option IN LISTS options)
  string(MAKE_C_IDENTIFIER "FIGURES_LINKER_TAKES${option}" result)
  check_linker_flag(CXX "${option}" ${result})
  if(${result})
    list(APPEND FIGURES_NO_RUNTIME_LINK_OPTIONS ${option})
  endif()
endforeach()

# What the flags make the compiled code call, if anything: a small program
# that uses the library's headers as the programs do, built in the build's
# configuration and linked as they are, with the linker's map of the archive
# members it took. Linkers that write no such map (Apple's, zig's for
# Mach-O) are not asked.
check_linker_flag(CXX LINKER:-Map=map.txt FIGURES_LINKER_WRITES_MAP)
if(FIGURES_LINKER_WRITES_MAP)
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/figures-no-runtime)
  set(probe_map ${probe_dir}/probe.map)
  file(REMOVE ${probe_map})
  # Linked in the build's configuration; the configuration a toolchain file
  # chose for the other checks (zig.cmake: Release) is put back after.
  set(figures_try_configuration "${CMAKE_TRY_COMPILE_CONFIGURATION}")
  set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
  try_compile(
    probe_linked ${probe_dir}/build
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/no-runtime-probe.cpp CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
            CXX_EXTENSIONS OFF
    COMPILE_DEFINITIONS ${FIGURES_NO_RUNTIME_OPTIONS}
    LINK_OPTIONS ${FIGURES_NO_RUNTIME_LINK_OPTIONS} LINKER:-Map=${probe_map}
    OUTPUT_VARIABLE probe_output)
  if(EXISTS ${probe_map})
    file(STRINGS ${probe_map} taken
         REGEX "^[^ ]*/lib(stdc\\+\\+|supc\\+\\+|c\\+\\+|c\\+\\+abi|gcc_eh|unwind)\\.a\\(")
    if(taken)
      list(TRANSFORM taken REPLACE "^.*/lib[^/]*\\.a\\(([^)]*)\\).*$" "\\1")
      list(REMOVE_DUPLICATES taken)
      list(JOIN taken " " taken)
      message(STATUS "The compiler flags make the programs call the C++ runtime: "
                     "they link what they call of it (${taken})")
    endif()
  elseif(NOT probe_linked)
    message(STATUS "The programs' link failed in a trial; the build will show why")
  endif()
  if(figures_try_configuration)
    set(CMAKE_TRY_COMPILE_CONFIGURATION ${figures_try_configuration})
  else()
    unset(CMAKE_TRY_COMPILE_CONFIGURATION)
  endif()
  unset(figures_try_configuration)
endif()
unset(CMAKE_REQUIRED_QUIET)
