# The Windows program's tests that are no GoogleTest: scripts that run it under wine.

# The same game as the Linux program's, given the Linux program to compare with
# (tools/windows_test.sh gives build-ci/palvek).
set(PALVEK_LINUX_PROGRAM "" CACHE FILEPATH "The Linux program the Windows one is compared with")
if(PALVEK_LINUX_PROGRAM)
    add_test(NAME windows_identity
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/identity.sh ${PALVEK_LINUX_PROGRAM}
                     $<TARGET_FILE:palvek> ${PALVEK_DATA_DIR}
                     ${CMAKE_CURRENT_SOURCE_DIR}/golden/tour.keys)
    set_tests_properties(windows_identity PROPERTIES TIMEOUT 300)
endif()

find_program(UNZIP_PROGRAM unzip)
find_program(CHATTR_PROGRAM chattr)
# Where the zip's program keeps its files, in a folder it may write and in one it may not.
if(UNZIP_PROGRAM AND CHATTR_PROGRAM)
    add_test(NAME windows_folders COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/folders.sh ${PALVEK_ZIP})
    set_tests_properties(windows_folders PROPERTIES TIMEOUT 120)
endif()

# The zip in a fresh wine prefix, its window on a virtual X server of its own.
find_program(XVFB_PROGRAM Xvfb)
find_program(XDOTOOL_PROGRAM xdotool)
if(XVFB_PROGRAM AND XDOTOOL_PROGRAM AND UNZIP_PROGRAM)
    # The desktop's end of the session, sent to the window as Windows sends it.
    add_executable(palvek_end_session ${CMAKE_CURRENT_SOURCE_DIR}/windows/end_session.c)
    add_test(NAME windows_window COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/window.sh ${PALVEK_ZIP}
                                         $<TARGET_FILE:palvek_end_session>)
    set_tests_properties(windows_window PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()
