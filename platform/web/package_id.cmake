# Gives the data package in the game's script (palvek.js) an id made from the package's bytes
# instead of the random one emscripten's file packager draws, so that the same source makes
# the same script. The id only names the package in a preload cache, which the page does not
# use. cmake -DSCRIPT=palvek.js -DPACKAGE=palvek.data -P package_id.cmake
file(READ ${SCRIPT} script)
file(SHA256 ${PACKAGE} digest)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*" "\\1-\\2-\\3-\\4-\\5" id
       ${digest})
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" fixed
       "${script}")
if(NOT fixed STREQUAL script)
    file(WRITE ${SCRIPT} "${fixed}")
endif()
