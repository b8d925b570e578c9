# Cross-builds for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The -posix compilers are the ones whose C++ library has std::thread and std::mutex. Libraries
# are looked for only in the compiler's own folder and in the prefix that tools/windows_deps.sh
# fills with SDL2, libpng and zlib built for Windows; programs that are looked for (pkg-config)
# come from the build machine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PALVEK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PALVEK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PALVEK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PALVEK_MINGW_TRIPLE}-windres)

# The same folder tools/windows_deps.sh uses: PALVEK_WINDOWS_DEPS given to CMake or in the
# environment, else the user's cache.
if(NOT PALVEK_WINDOWS_DEPS)
    if(DEFINED ENV{PALVEK_WINDOWS_DEPS})
        set(PALVEK_WINDOWS_DEPS "$ENV{PALVEK_WINDOWS_DEPS}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(PALVEK_WINDOWS_DEPS "$ENV{XDG_CACHE_HOME}/palvek/windows-x64")
    else()
        set(PALVEK_WINDOWS_DEPS "$ENV{HOME}/.cache/palvek/windows-x64")
    endif()
endif()
set(PALVEK_WINDOWS_PREFIX "${PALVEK_WINDOWS_DEPS}/prefix")
# try_compile projects read this file again; they need the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PALVEK_WINDOWS_DEPS)

# The prefix first, so that Debian's mingw zlib (libz-mingw-w64-dev), if installed, does not win.
set(CMAKE_FIND_ROOT_PATH "${PALVEK_WINDOWS_PREFIX}" /usr/${PALVEK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows libraries' files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${PALVEK_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
