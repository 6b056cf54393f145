# The Windows build's package, read by the top CMakeLists.txt before it
# includes CPack: cpack -G ZIP in the build directory makes
# text-figures-<version>-windows-x86_64.zip, one folder of that name with the
# programs, the README and the license, dated SOURCE_DATE_EPOCH when that is
# set (packaging/windows.cmake).
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_FILE_NAME
    ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows.cmake)
