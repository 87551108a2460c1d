#!/usr/bin/env bash
# The one list of Debian packages the project needs. Installs only what is missing;
# the package index is refreshed only when something has to be installed.
# With --fuzz it also installs the compiler of the libFuzzer targets (Fuzz/run.sh).
set -euo pipefail

packages=(
    g++
    cmake
    ninja-build
    python3
    ccache
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libxxhash-dev
    libutfcpp-dev
    libabsl-dev
    libmimalloc-dev
    libjemalloc-dev
    libtbb-dev
    libdouble-conversion-dev
    libfmt-dev
    liblz4-dev
    lzma-dev
    libglm-dev
    libeigen3-dev
    libcereal-dev
    libglu1-mesa-dev
    libgc-dev
    rapidjson-dev
    libsimdjson-dev
)

# A faster linker, used by the build when present (cmake/Linker.cmake); skipped where the
# distribution has no package for it.
optional_packages=(
    mold
)
for package in "${optional_packages[@]}"; do
    if apt-cache show "$package" >/dev/null 2>&1; then
        packages+=("$package")
    fi
done

# The fuzz targets need clang with its fuzzer runtime; clang 14 rejects some engine code.
fuzz_packages=(
    clang-16
    libclang-rt-16-dev
)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=("${fuzz_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
