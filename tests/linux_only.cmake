# The tests that need what Windows lacks, left out of the Windows program's suite (the README
# lists them with their reasons). A test file NAME_test_windows.cpp takes the place of
# NAME_test.cpp there and gives Windows the same promises its own way: safe_write (links, modes,
# devices) and shared_directory (a preloaded library that stops a game inside its save).
set(PALVEK_LINUX_ONLY_TESTS
    # A preloaded library (LD_PRELOAD) that fails or kills the program inside a save.
    save_safety_test.cpp
    # Another user (setpriv), owners and groups (chown), symbolic links.
    save_targets_test.cpp
    # fork() with resource limits (setrlimit), signals, /dev/full and /dev/zero.
    run_end_test.cpp
    program_test.cpp
    dosfile_test.cpp
    damaged_files_test.cpp
    highscores_test.cpp
    # Pipes (mkfifo), devices and symbolic links among the data files.
    odd_data_files_test.cpp
    # The freedesktop directories ($XDG_*, $HOME, the passwd file) with their modes and owners.
    port_file_test.cpp
    players_directory_test.cpp
    window_state_test.cpp
    # The window module opened with dlopen, watched through /proc/self/maps.
    window_module_test.cpp)
list(TRANSFORM PALVEK_LINUX_ONLY_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
