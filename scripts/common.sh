# What the README's two commands share: installing missing Debian packages and building a tree.
# Sourced by scripts/run and scripts/test; not run on its own.

KESTROVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What a fresh Debian 12 machine needs to build and run the programs.
KESTROVA_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
    zlib1g-dev
)
# What building the tests and the benchmarks needs besides, with the house style's checker.
KESTROVA_TEST_PACKAGES=(
    git libgtest-dev libgmock-dev libbenchmark-dev clang-format libmpfr-dev libgmp-dev python3
)
# What only some tests need: the real-window tests (an X server, a window manager, xdotool and
# ImageMagick), the fuzzers (clang with its libFuzzer runtime), the install test and the
# distributed render (GNU parallel, and Slurm with munge for its job array, run as root).
# Without them those tests skip themselves.
KESTROVA_OPTIONAL_PACKAGES=(
    xvfb xauth openbox xdotool x11-utils imagemagick xclip
    clang libclang-rt-14-dev
    desktop-file-utils man-db
    parallel slurm-wlm munge
)

# packages_installed PACKAGE...: whether every one of them is installed.
packages_installed() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || return 1
    done
}

# install_missing REQUIRED... [-- OPTIONAL...]: installs whichever packages are missing, through
# apt-get as root or sudo otherwise. Without either, missing optional packages only skip the
# tests that need them.
install_missing() {
    local missing=() optional=() p list=missing
    for p in "$@"; do
        if [ "$p" = -- ]; then
            list=optional
        elif ! packages_installed "$p"; then
            [ $list = missing ] && missing+=("$p") || optional+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        # sudo may ask for a password only where a person can answer it.
        if command -v sudo >/dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
            sudo=(sudo)
        else
            if [ ${#missing[@]} -ne 0 ]; then
                echo "error: these packages are missing and there is neither root nor sudo: ${missing[*]}" >&2
                return 1
            fi
            echo "skipped: installing ${optional[*]} needs root or sudo; the tests that need them skip themselves"
            return 0
        fi
    fi
    echo "Installing missing packages: ${missing[*]} ${optional[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" "${optional[@]}"
}

# Everything the whole test suite needs, the optional packages where they can be installed.
ensure_packages() {
    install_missing "${KESTROVA_PACKAGES[@]}" "${KESTROVA_TEST_PACKAGES[@]}" -- "${KESTROVA_OPTIONAL_PACKAGES[@]}"
}

# What building and running the programs needs, and nothing the tests alone need.
ensure_run_packages() {
    install_missing "${KESTROVA_PACKAGES[@]}"
}

# The number of parallel build and test jobs: CMake's own CMAKE_BUILD_PARALLEL_LEVEL where it
# is set, otherwise every processor this process may use.
jobs() {
    echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
}

# Extra CMake arguments for every tree a script configures; scripts/test turns warnings into
# errors with them.
KESTROVA_CMAKE_ARGS=()

# configure_tree DIR [CMAKE ARGS...]: configures the tree in DIR (once; later calls only update it).
configure_tree() {
    local dir=$1
    shift
    cmake -S "$KESTROVA_ROOT" -B "$dir" -G Ninja "$@" "${KESTROVA_CMAKE_ARGS[@]}" >/dev/null
}

# build_tree DIR [CMAKE ARGS...]: configures and builds the whole tree in DIR.
build_tree() {
    local dir=$1
    configure_tree "$@" && cmake --build "$dir" -j "$(jobs)"
}
