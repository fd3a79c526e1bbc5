# What the README's two commands share: installing missing Debian packages and building a tree.
# Sourced by scripts/run and scripts/test; not run on its own.

KESTROVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything a fresh Debian 12 machine needs to build, test and show the program.
KESTROVA_PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
    clang libclang-rt-14-dev
    xvfb xauth openbox xdotool x11-utils imagemagick
    desktop-file-utils man-db
)

# Installs whichever of KESTROVA_PACKAGES are missing, through apt-get as root or sudo otherwise.
ensure_packages() {
    local missing=() p
    for p in "${KESTROVA_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: these packages are missing and there is neither root nor sudo: ${missing[*]}" >&2
            return 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The number of parallel build and test jobs: every processor this process may use.
jobs() {
    nproc 2>/dev/null || echo 2
}

# build_tree DIR [CMAKE ARGS...]: configures (once) and builds the tree in DIR.
build_tree() {
    local dir=$1
    shift
    cmake -S "$KESTROVA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null &&
        cmake --build "$dir" -j "$(jobs)"
}
