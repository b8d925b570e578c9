# Run by cpack between installing into its staging tree and packing it: Debian keeps the
# programs of games in /usr/games, and a link in /usr/bin keeps `palvek` on every PATH (root's
# and the desktop session's need not hold /usr/games). The program finds its files the same
# way from there (../share).
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${staged}/games)
file(RENAME ${staged}/bin/palvek ${staged}/games/palvek)
file(CREATE_LINK ../games/palvek ${staged}/bin/palvek SYMBOLIC)
