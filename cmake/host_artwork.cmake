# The artwork of a cross-build (the page, the Windows program): the painter has to run on this
# machine, so it comes from a native build of the same sources, configured and built inside
# this one in host/, or, given PALVEK_HOST_BUILD, a native build already made (a native build
# that makes the page hands over its own). It builds the targets in PALVEK_HOST_TARGETS; the
# files they paint besides the data files, relative to the build, are PALVEK_HOST_BYPRODUCTS.
# Gives PALVEK_HOST_DIR and the data files' PALVEK_HOST_DATA.
include(ExternalProject)

set(PALVEK_HOST_BUILD "" CACHE PATH "A native build of the same sources whose painted files to take as they are")
if(PALVEK_HOST_BUILD)
    set(PALVEK_HOST_DIR ${PALVEK_HOST_BUILD})
else()
    set(PALVEK_HOST_DIR ${CMAKE_BINARY_DIR}/host)
endif()
set(PALVEK_HOST_DATA ${PALVEK_HOST_DIR}/data)
if(NOT PALVEK_HOST_BUILD)
    cmake_host_system_information(RESULT PALVEK_HOST_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
    list(TRANSFORM PALVEK_HOST_BYPRODUCTS PREPEND ${PALVEK_HOST_DIR}/)
    ExternalProject_Add(palvek_host_data
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${PALVEK_HOST_DIR}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DPALVEK_TESTS=OFF -DPALVEK_BENCH=OFF
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${PALVEK_HOST_DIR} --target ${PALVEK_HOST_TARGETS}
                      --parallel ${PALVEK_HOST_JOBS}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${PALVEK_HOST_DATA}/PALVEK.VGA ${PALVEK_HOST_BYPRODUCTS})
endif()
