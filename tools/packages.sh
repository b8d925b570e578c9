# Installs the Debian packages named in the arguments that are not installed yet, with apt-get
# when run as root or through sudo, saying what it installs. Sourced by play.sh and test.sh.
install_missing_packages() {
    local missing=()
    for package in "$@"; do
        # A package whose triggers another install has pending or is running (man-db's and
        # desktop-file-utils' while a test beside this one installs the game's package) is
        # there all the same.
        case "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" in
            installed | triggers-pending | triggers-awaited | half-configured) ;;
            *) missing+=("$package") ;;
        esac
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "PALVEK set-up: installing ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "PALVEK set-up: please install as root: apt-get install ${missing[*]}" >&2
            return 1
        fi
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
            --no-install-recommends "${missing[@]}"
}

PALVEK_BUILD_PACKAGES=(g++ make cmake pkg-config libpng-dev libsdl2-dev)
PALVEK_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
    xvfb xfonts-base xdotool x11-xkb-utils xauth openbox x11-utils x11-apps sway wtype grim
    desktop-file-utils appstream man-db groff-base dpkg-dev lintian acl
    # the release: its clean clone and tarball (git), its Debian packages (dpkg-buildpackage
    # wants build-essential and debhelper) and its zip
    git build-essential debhelper unzip
    libxtst-dev)  # the X test extension, for tools/measure_window.sh's key presses
# The browser build and its test in headless Chromium (python3 serves the page).
PALVEK_WEB_PACKAGES=(emscripten node-acorn chromium python3)
# The Windows program: the cross-compiler, wine to run it, dpkg-source, which unpacks the
# source packages of the libraries tools/windows_deps.sh builds for it, GoogleTest's sources for
# its tests, zip to pack its zip and unzip for the test of it.
PALVEK_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev googletest zip unzip)
