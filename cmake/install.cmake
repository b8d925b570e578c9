# Installing the game as a desktop program: the binary, its data files, the guide in both
# encodings, the menu entry with its icons, the software-centre metadata and the manual page;
# and a Debian package of all of it with cpack -G DEB.
#
# Laid out as Debian and the FHS keep games, under any prefix: the program in games/ (Debian's
# PATH holds /usr/games and /usr/local/games), the window module in lib/games/palvek, the data
# files in share/games/palvek. A system without games/ on its PATH sets PALVEK_INSTALL_BINDIR.
include(GNUInstallDirs)
set(PALVEK_INSTALL_BINDIR games CACHE PATH "Where the program is installed, under the prefix")
set(PALVEK_INSTALL_FULL_BINDIR ${CMAKE_INSTALL_PREFIX}/${PALVEK_INSTALL_BINDIR})

set(PALVEK_DATA_FROM_SHARE games/palvek)
set(PALVEK_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${PALVEK_DATA_FROM_SHARE})
set(PALVEK_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/palvek)
# Where the program finds its installed files, seen from its own directory, so that an
# installation can be moved (DESTDIR, a package's root) and still find them.
file(RELATIVE_PATH PALVEK_SHARE_FROM_BIN ${PALVEK_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR})
file(RELATIVE_PATH PALVEK_WINDOW_MODULE_FROM_BIN ${PALVEK_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${PALVEK_WINDOW_MODULE_INSTALL_DIR})
if(WIN32)
    # The zip's folder holds everything beside the program (cmake/windows.cmake).
    set(PALVEK_SHARE_FROM_BIN .)
    set(PALVEK_DATA_FROM_SHARE .)
endif()
target_compile_definitions(palvek_platform PRIVATE
    PALVEK_SHARE_FROM_BIN="${PALVEK_SHARE_FROM_BIN}"
    PALVEK_DATA_FROM_SHARE="${PALVEK_DATA_FROM_SHARE}"
    PALVEK_WINDOW_MODULE_FROM_BIN="${PALVEK_WINDOW_MODULE_FROM_BIN}")
if(NOT TARGET palvek_artwork)
    return()
endif()

set(PALVEK_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(PALVEK_ICON_THEME ${CMAKE_BINARY_DIR}/icons/hicolor)
set(PALVEK_ICON_SIZES 16 32 48 64 128 256 512)
set(PALVEK_ICON_FILES)
foreach(size IN LISTS PALVEK_ICON_SIZES)
    list(APPEND PALVEK_ICON_FILES ${PALVEK_ICON_THEME}/${size}x${size}/apps/palvek.png)
endforeach()
add_custom_command(
    OUTPUT ${PALVEK_ICON_FILES}
    COMMAND palvek_artwork --icons ${PALVEK_ICON_THEME}
    DEPENDS palvek_artwork
    COMMENT "Painting the icons")

# The guide for today's terminals and editors: UTF-8 with Unix line ends, compressed as the
# documentation is.
set(PALVEK_GUIDE_UTF8 ${CMAKE_BINARY_DIR}/dist/PALVEK.txt.gz)
find_program(ICONV_PROGRAM iconv REQUIRED)
add_custom_command(
    OUTPUT ${PALVEK_GUIDE_UTF8}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
    COMMAND sh -c "\"$0\" -f CP437 -t UTF-8 \"$1\" > \"$2.part\" && tr -d '\\r' < \"$2.part\" | gzip -9n > \"$2\" && rm \"$2.part\""
            ${ICONV_PROGRAM}
            ${PALVEK_DATA_DIR}/PALVEK.DOC ${PALVEK_GUIDE_UTF8}
    DEPENDS palvek_data palvek_artwork
    COMMENT "Converting the guide to UTF-8"
    VERBATIM)

# The manual page and the metadata give the version of project() and the date of its entry in
# the changelog.
include(${CMAKE_CURRENT_LIST_DIR}/releases.cmake)
palvek_read_changelog(${PALVEK_DIST_DIR}/changelog)
configure_file(${PALVEK_DIST_DIR}/palvek.6 ${CMAKE_BINARY_DIR}/dist/palvek.6 @ONLY)

# Manual pages and changelogs are kept compressed, as Debian's policy asks; -n keeps the
# bytes the same from build to build.
set(PALVEK_MAN_PAGE ${CMAKE_BINARY_DIR}/dist/palvek.6.gz)
add_custom_command(
    OUTPUT ${PALVEK_MAN_PAGE}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_BINARY_DIR}/dist/palvek.6 ${PALVEK_MAN_PAGE}
    DEPENDS ${CMAKE_BINARY_DIR}/dist/palvek.6
    COMMENT "Compressing the manual page"
    VERBATIM)
set(PALVEK_CHANGELOG ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(
    OUTPUT ${PALVEK_CHANGELOG}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${PALVEK_DIST_DIR}/changelog ${PALVEK_CHANGELOG}
    DEPENDS ${PALVEK_DIST_DIR}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)

# The screenshots in the repository's docs/screenshots, as the project's web site serves them.
set(PALVEK_SCREENSHOT_URL "https://palvek.org/screenshots" CACHE STRING
    "Where the software-centre metadata finds the screenshots")
configure_file(${PALVEK_DIST_DIR}/org.palvek.palvek.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/org.palvek.palvek.metainfo.xml @ONLY)
add_custom_target(palvek_dist ALL
                  DEPENDS ${PALVEK_ICON_FILES} ${PALVEK_GUIDE_UTF8} ${PALVEK_MAN_PAGE}
                          ${PALVEK_CHANGELOG})

install(TARGETS palvek RUNTIME DESTINATION ${PALVEK_INSTALL_BINDIR})
# The window module goes where the program looks for it: PALVEK_WINDOW_MODULE_FROM_BIN.
if(TARGET palvek_window)
    install(TARGETS palvek_window LIBRARY DESTINATION ${PALVEK_WINDOW_MODULE_INSTALL_DIR})
endif()
# The guide the game copies into the player's directory is one of its data files: a system may
# leave the documentation out.
install(FILES ${PALVEK_DATA_DIR}/PALVEK.VGA ${PALVEK_DATA_DIR}/PALVEC.VGA
              ${PALVEK_DATA_DIR}/PALVEK.CGA ${PALVEK_DATA_DIR}/PALVEC.CGA
              ${PALVEK_DATA_DIR}/PALVEK.EGA ${PALVEK_DATA_DIR}/PALVEC.EGA
              ${PALVEK_DATA_DIR}/PALVEK.DOC
        DESTINATION ${PALVEK_INSTALL_DATA_DIR})
install(FILES ${PALVEK_GUIDE_UTF8} ${PALVEK_CHANGELOG} ${PALVEK_DIST_DIR}/copyright
        DESTINATION ${PALVEK_INSTALL_DOC_DIR})
install(FILES ${PALVEK_DIST_DIR}/palvek.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/org.palvek.palvek.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PALVEK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(DIRECTORY ${PALVEK_ICON_THEME} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# A Debian package for quick local builds (the released one is built from debian/ with
# dpkg-buildpackage and installs the same files): into /usr, laid out as above; its
# dependencies are read from the libraries the program links (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(PALVEK_MAINTAINER "PALVEK developers <developers@palvek.org>" CACHE STRING
    "Who answers for the Debian package")
set(CPACK_PACKAGE_CONTACT ${PALVEK_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "brick-dropping puzzle game from the days of DOS")
set(CPACK_PACKAGE_DESCRIPTION
    "A brick rides a carrier along the top of a well; drop it where bricks of its
kind lie beside it for a bonus, fill rows to collapse them, park column
erasers on a stack and beware of the troublemaker. Plays in a window with
256-colour, CGA or EGA pictures and PC-speaker sound, and keeps a top-ten
table.")
include(CPack)
