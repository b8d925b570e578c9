# Writes the page's service worker for one build: cmake -DWEB_DIR=… -DFILES=a;b;… -DTEMPLATE=…
# -P service_worker.cmake. The cache is named after the digest of every file it keeps, so that
# a build that changes any of them has a cache of its own.
set(PALVEK_CACHE_DIGESTS "")
set(PALVEK_CACHE_FILES "")
foreach(file IN LISTS FILES)
    file(SHA256 ${WEB_DIR}/${file} digest)
    string(APPEND PALVEK_CACHE_DIGESTS "${file} ${digest}\n")
    if(PALVEK_CACHE_FILES)
        string(APPEND PALVEK_CACHE_FILES ", ")
    endif()
    string(APPEND PALVEK_CACHE_FILES "\"${file}\"")
endforeach()
string(SHA256 build "${PALVEK_CACHE_DIGESTS}")
string(SUBSTRING ${build} 0 16 build)
set(PALVEK_CACHE "palvek-${build}")
configure_file(${TEMPLATE} ${WEB_DIR}/service_worker.js @ONLY)
