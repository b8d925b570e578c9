# SDL2 for the Windows program, loaded only when the window first calls it: a delay-load import
# library made from SDL2.dll's own list of exports, so that a headless run never maps the DLL
# (the Linux program gets the same from its window module).
get_target_property(PALVEK_SDL_INCLUDES SDL2::SDL2 INTERFACE_INCLUDE_DIRECTORIES)
set(PALVEK_SDL_DLL ${PALVEK_WINDOWS_PREFIX}/bin/SDL2.dll)
set(PALVEK_SDL_DEF ${CMAKE_BINARY_DIR}/SDL2.def)
set(PALVEK_SDL_DELAYED ${CMAKE_BINARY_DIR}/libSDL2.delay.a)
add_custom_command(
    OUTPUT ${PALVEK_SDL_DELAYED}
    COMMAND sh -c "{ echo 'LIBRARY SDL2.dll'; echo EXPORTS; \"$0\" -p \"$1\" | sed -n '/^\\[Ordinal\\/Name Pointer\\] Table/,/^$/s/^\\t\\[ *[0-9]*\\] //p'; } > \"$2\""
            ${PALVEK_MINGW_TRIPLE}-objdump ${PALVEK_SDL_DLL} ${PALVEK_SDL_DEF}
    COMMAND ${PALVEK_MINGW_TRIPLE}-dlltool --output-delaylib ${PALVEK_SDL_DELAYED}
            --dllname SDL2.dll --input-def ${PALVEK_SDL_DEF}
    DEPENDS ${PALVEK_SDL_DLL}
    COMMENT "Making the delay-load import library of SDL2.dll"
    VERBATIM)
add_custom_target(palvek_sdl2_delay_library DEPENDS ${PALVEK_SDL_DELAYED})

add_library(palvek_sdl2_delayed INTERFACE)
target_include_directories(palvek_sdl2_delayed INTERFACE ${PALVEK_SDL_INCLUDES})
# SDL_main would take main's place; the program has its own.
target_compile_definitions(palvek_sdl2_delayed INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(palvek_sdl2_delayed INTERFACE ${PALVEK_SDL_DELAYED} delayimp winmm)
add_dependencies(palvek_sdl2_delayed palvek_sdl2_delay_library)
