# Shared steps of the run and test commands: Debian packages, configure, build.
# Sourced, not run.

KELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KELMORA_BUILD=${KELMORA_BUILD:-$KELMORA_ROOT/build}

KELMORA_PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libgl-dev libssl-dev
    xvfb xauth x11-utils imagemagick xdotool lintian
    minisign nginx-light tinyproxy openssl curl
    polkitd pkexec dbus openbox at-spi2-core python3-pyatspi
    samba smbnetfs fuse gnuplot-nox
)

# libFuzzer comes with clang's run-time libraries.
KELMORA_FUZZ_PACKAGES=(clang libclang-rt-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are not there yet; apt-get update runs only when one is missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Configures once, then only rebuilds what changed.
configure_and_build() {
    if [ ! -f "$KELMORA_BUILD/build.ninja" ]; then
        cmake -S "$KELMORA_ROOT" -B "$KELMORA_BUILD" -G Ninja "$@"
    fi
    cmake --build "$KELMORA_BUILD"
}
