# Shared by the scripts: the project's folder and installing Debian packages when missing.
# shellcheck shell=bash
QR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export QR_ROOT

# Packages the program's build needs: the README's "Installing for real use" names each of
# them (the release stage of scripts/test checks that).
# qt6-translations-l10n: Qt's own German texts (standard buttons, directory chooser).
# libudev-dev: the system's device database, for naming the serial devices present.
# libsqlite3-dev: the flight book's database.
QR_PROGRAM_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev qt6-translations-l10n
                     libudev-dev libsqlite3-dev)
# ... and with the test framework, the normal build.
QR_BUILD_PACKAGES=("${QR_PROGRAM_PACKAGES[@]}" libgtest-dev libgmock-dev)
# locales: the regional formats the tests run under (de_DE.UTF-8, en_GB.UTF-8).
# The Debian package: its build (debhelper, man pages from scdoc) and its checks.
QR_PACKAGE_PACKAGES=(debhelper dpkg-dev scdoc lintian desktop-file-utils appstream)
QR_TEST_PACKAGES=(clang-14 clang-format-14 libclang-rt-14-dev libbenchmark-dev libssl-dev openssl libgmp-dev
                  python3 python3-cryptography gpsbabel xvfb xauth locales sqlite3 dbus)

qr_missing_packages() {
    local p missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]}"
}

# qr_install PACKAGE...: apt-get update once, then install only the missing ones.
qr_install() {
    local missing
    missing=$(qr_missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    $sudo apt-get install -y -q --no-install-recommends $missing
}

# Node.js with npm, for the npm test oracles. A machine may carry its own Node.js that
# brings npm along; Debian's packages are taken only when the commands are missing.
qr_install_node() {
    command -v node >/dev/null && command -v npm >/dev/null && return 0
    qr_install nodejs npm
}

# qr_generate_locales NAME...: makes each locale (de_DE.UTF-8, ...) that is not there yet.
qr_generate_locales() {
    local name sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    for name in "$@"; do
        locale -a 2>/dev/null | grep -qix "${name%%.*}.utf8" && continue
        echo "Generating the locale $name"
        $sudo localedef -i "${name%%.*}" -f UTF-8 "$name"
    done
}

# qr_configure DIR [cmake args...]: configure a build folder once.
qr_configure() {
    local dir="$1"; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$QR_ROOT" -B "$dir" -G Ninja "$@"
    fi
}

# qr_build DIR [cmake args...]: configure (once) and build everything.
qr_build() {
    qr_configure "$@"
    cmake --build "$1" --parallel "$(nproc)"
}
