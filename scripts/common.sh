# Shared by run.sh and test.sh: the packages Lumaroo needs on Debian/Ubuntu and
# the one configure-and-build step. Sourced, not run.

BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev
    qt6-multimedia-dev          # the alarm chimes (QSoundEffect)
    libxcb1-dev libxcb-dpms0-dev  # waking an X11 screen: screen saver reset, DPMS on
    qt6-websockets-dev          # the tests' local secure WebSocket server
    qt6-image-formats-plugins   # WebP, TIFF and other album-art formats
    ca-certificates             # trust store for the news and earthquake services
    fonts-noto-cjk              # Japanese
    fonts-noto-core             # ⛶ ⏮ ⏯ ⏭ (Noto Sans Symbols, Symbols 2)
    fonts-dejavu-core           # ⚙ ❐ ♫
    fonts-liberation2           # metric twin of Arial
)
RUN_PACKAGES=(xvfb xauth imagemagick)
FUZZ_PACKAGES=(clang libclang-rt-dev)   # libFuzzer
# Making the Debian package: dpkg-shlibdeps (dpkg-dev) and `file`, which
# CPack uses to find the executable's libraries.
PACKAGE_PACKAGES=(dpkg-dev file)
# The sound tests record a PulseAudio null sink they start themselves; the
# screen tests start an Xvfb and read its idle time (XScreenSaver extension);
# the package test makes the .deb, validates its menu entry and AppStream
# data, reads its manual page with man (man-db, groff-base) and runs Debian's
# package checker on the whole.
TEST_PACKAGES=(openssl dbus libbenchmark-dev pulseaudio pulseaudio-utils xvfb libxcb-screensaver0-dev
               "${PACKAGE_PACKAGES[@]}" desktop-file-utils appstream man-db groff-base lintian)
# make check-windows only: the MinGW-w64 cross compiler and its windres.
WINDOWS_CHECK_PACKAGES=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64)

# Installs what is missing from the given packages: as root directly, else
# through sudo; without either, prints the exact list and stops.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Lumaroo needs these packages, and installing them needs root:" >&2
            echo "    apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures and builds one preset (default: linux).
build_preset() {
    local preset=${1:-linux}
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
}
