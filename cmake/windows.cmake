# The Windows program and the zip a player downloads, palvek-VERSION-windows-x64.zip.
#
# palvek.exe is a program of the desktop: Explorer opens no console for it, and it writes to the
# console it was started from, if any (platform/run/console_windows.cpp). It carries its C and
# C++ libraries (linked static, as every Windows program of the build), libpng and zlib, and its
# icon, manifest and version as resources; the window's SDL2.dll lies beside it and is loaded
# only when a window opens (cmake/windows_sdl.cmake).

# The data files, the guide and the icon, painted by a native build of the artwork tool.
set(PALVEK_HOST_TARGETS palvek_data palvek_windows_icon)
set(PALVEK_HOST_BYPRODUCTS palvek.ico)
include(${CMAKE_SOURCE_DIR}/cmake/host_artwork.cmake)
set(PALVEK_WINDOWS_ICON ${PALVEK_HOST_DIR}/palvek.ico)
set(PALVEK_DATA_DIR ${PALVEK_HOST_DATA})

# Windows knows four numbers in a version.
set(PALVEK_FOUR_PART_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," PALVEK_VERSION_COMMAS ${PALVEK_FOUR_PART_VERSION})
set(PALVEK_WINDOWS_DIST ${CMAKE_SOURCE_DIR}/dist/windows)
set(PALVEK_WINDOWS_MANIFEST ${CMAKE_BINARY_DIR}/windows/palvek.manifest)
set(PALVEK_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/windows/palvek.rc)
configure_file(${PALVEK_WINDOWS_DIST}/palvek.manifest ${PALVEK_WINDOWS_MANIFEST} @ONLY)
configure_file(${PALVEK_WINDOWS_DIST}/palvek.rc.in ${PALVEK_WINDOWS_RESOURCES} @ONLY)
set_source_files_properties(${PALVEK_WINDOWS_RESOURCES} PROPERTIES
                            OBJECT_DEPENDS "${PALVEK_WINDOWS_ICON};${PALVEK_WINDOWS_MANIFEST}")

target_sources(palvek PRIVATE ${PALVEK_WINDOWS_RESOURCES})
if(TARGET palvek_host_data)
    add_dependencies(palvek palvek_host_data)
endif()
set_target_properties(palvek PROPERTIES WIN32_EXECUTABLE ON ENABLE_EXPORTS OFF)
if(TARGET palvek_window)
    target_link_libraries(palvek PRIVATE palvek_window)
    add_custom_command(TARGET palvek POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PALVEK_SDL_DLL}
                               ${CMAKE_BINARY_DIR}/SDL2.dll)
endif()

# The zip: one folder PALVEK with the program, its DLL, the six data files, the guide in code
# page 437 and in UTF-8, a short README and the licence.
set(PALVEK_ZIP ${CMAKE_BINARY_DIR}/palvek-${PROJECT_VERSION}-windows-x64.zip)
configure_file(${PALVEK_WINDOWS_DIST}/README.txt ${CMAKE_BINARY_DIR}/windows/README.txt @ONLY)
add_custom_command(
    OUTPUT ${PALVEK_ZIP}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/windows_zip.sh ${PALVEK_ZIP} $<TARGET_FILE:palvek>
            ${PALVEK_SDL_DLL} ${PALVEK_DATA_DIR} ${CMAKE_BINARY_DIR}/windows/README.txt
            ${CMAKE_SOURCE_DIR}
    DEPENDS palvek ${PALVEK_DATA_DIR}/PALVEK.VGA ${CMAKE_SOURCE_DIR}/tools/windows_zip.sh
            ${CMAKE_BINARY_DIR}/windows/README.txt
    COMMENT "Packing ${PALVEK_ZIP}"
    VERBATIM)
add_custom_target(palvek_zip ALL DEPENDS ${PALVEK_ZIP})
