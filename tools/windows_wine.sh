# Sourced by the scripts that run the Windows program under wine: a wine prefix of their own,
# fresh, in a scratch directory, with a wineserver of their own, and the end of exactly what
# they started, by process id.
#
#   wine_start PREFIX_DIR    makes the prefix (a copy of a template made once in the cache of
#                            tools/windows_deps.sh), starts its server, exports WINEPREFIX
#   wine_end                 ends the server and every process of the prefix
#
# The template saves the 6 to 10 s a new prefix takes to make; the copy links its 630 MB of
# system DLLs, which wine only reads, and copies the rest.

wine_cache="${PALVEK_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/palvek/windows-x64}"
wine_server_pid=
export WINEDEBUG=-all
# No installer dialog for Mono or Gecko, no sound driver (its complaints would fill stderr):
# the window tests use SDL's disk audio driver.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv="

# The processes of a prefix: each carries WINEPREFIX in its environment.
wine_processes() {
    local prefix=$1 pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix"; then
            echo "$pid"
        fi
    done
}

# Ends the server and then, by id, what is left of the prefix's processes (services.exe and
# the others outlive it; winedevice.exe ignores SIGTERM). Never fails, so that a caller's
# set -e cannot cut it short in an exit trap: a process may be gone by the time it is ended.
wine_end_prefix() {
    local prefix=$1 server=$2 pid
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    for pid in $(wine_processes "$prefix"); do
        kill -KILL "$pid" 2>/dev/null || true
    done
}

# Starts the prefix's own server, kept running (-p) so that each later start takes a moment.
wine_start_server() {
    wineserver -f -p </dev/null >/dev/null 2>&1 &
    wine_server_pid=$!
}

# The template, made once for this version of wine: a prefix after its first start. Two
# scripts at once take turns on the cache's lock.
wine_template() {
    local version template made
    version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null || echo unknown)
    template="$wine_cache/wine-prefix-$version"
    if [ ! -e "$template/system.reg" ]; then
        mkdir -p "$wine_cache"
        (
            flock 8
            [ -e "$template/system.reg" ] && exit 0
            made=$(mktemp -d "$wine_cache/.wine-prefix-XXXXXX")
            WINEPREFIX=$made
            export WINEPREFIX
            # The services the first start launches inherit its output: nowhere. The server
            # it starts ends by itself once only they are left, saving the registry.
            wine wineboot -i </dev/null >/dev/null 2>&1
            wineserver -w </dev/null >/dev/null 2>&1 || true
            wine_end_prefix "$made" ""
            rm -rf "$template"
            mv "$made" "$template"
        ) 8>"$wine_cache/wine-prefix.lock"
    fi
    echo "$template"
}

wine_start() {
    local template
    template=$(wine_template)
    export WINEPREFIX=$1
    mkdir -p "$WINEPREFIX"
    # The system DLLs are linked, everything else (the registry, the users' folders, the ini
    # files wine writes) copied.
    tar -C "$template" --exclude=./drive_c/windows/system32 -cf - . | tar -C "$WINEPREFIX" -xf -
    cp -al "$template/drive_c/windows/system32" "$WINEPREFIX/drive_c/windows/system32"
    wine_start_server
    # The first program started launches the prefix's services, which inherit its output and
    # would hold a test's pipes open: they get nowhere.
    wine wineboot </dev/null >/dev/null 2>&1
}

wine_end() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wine_end_prefix "$WINEPREFIX" "$wine_server_pid"
    fi
    wine_server_pid=
}
