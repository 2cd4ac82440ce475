#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root), then
# configures and builds one tree.  Usage: scripts/setup.sh BUILD_DIR [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev
    qt6-base-dev libgl-dev
    libcurl4-openssl-dev ca-certificates openssl
    nlohmann-json3-dev
    clang libclang-rt-14-dev clang-format
    fonts-liberation
    python3
    avrdude
    desktop-file-utils
)

# Installs the Debian packages named, as root (through sudo otherwise).
apt_install() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "installing: $*"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@"
}

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then apt_install "${missing[@]}"; fi

# Node.js and npm run the independent SimConnect client that the conformance tests hold ours
# against; the client itself comes pinned by tests/platform/conformance/package-lock.json.
# Debian's own packages serve when no Node.js is installed.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then apt_install nodejs npm; fi
conformance=tests/platform/conformance
if [ ! -f "$conformance/node_modules/.package-lock.json" ] ||
    [ "$conformance/package-lock.json" -nt "$conformance/node_modules/.package-lock.json" ]; then
    npm ci --prefix "$conformance" --no-audit --no-fund --loglevel=error
fi

build_dir="${1:-build}"
shift || true
cmake -S . -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" -j "$(nproc)"
