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
    libplist-dev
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

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The managed runtime links its own static build of the collector (cmake/NatrunCollector.cmake):
# the engine's additions need the collector's private headers, which no binary package carries.
# The source package comes through a deb-src list derived from the system's own Debian entries,
# kept with its package index in a cache folder outside the tree.
gc_version=8.2.2
gc_package="libgc=1:${gc_version}-3"
gc_tarball="libgc_${gc_version}.orig.tar.gz"
gc_sha256=f30107bcb062e0920a790ffffa56d9512348546859364c23a14be264b38836a0
gc_cache="${OXLEN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/oxlen}/libgc"

gc_source_is_cached() {
    [ -f "$gc_cache/$gc_tarball" ] && echo "$gc_sha256  $gc_cache/$gc_tarball" | sha256sum --check --status
}

fetch_gc_source() {
    local apt_dir="$gc_cache/apt"
    mkdir -p "$apt_dir/sources.d" "$apt_dir/lists/partial"
    : >"$apt_dir/empty.list"
    local found=0
    for entries in /etc/apt/sources.list.d/*.sources; do
        [ -f "$entries" ] || continue
        grep -q 'URIs:.*debian' "$entries" || continue
        sed -e 's/^Types:.*/Types: deb-src/' "$entries" >"$apt_dir/sources.d/$(basename "$entries")"
        found=1
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n -e 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/sources.d/derived.list"
        [ -s "$apt_dir/sources.d/derived.list" ] && found=1
    fi
    if [ $found -eq 0 ]; then
        echo "install-deps: no Debian package entries to derive a source entry from" >&2
        return 1
    fi
    local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/empty.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.d"
        -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
    apt-get -qq "${apt_options[@]}" update
    (cd "$gc_cache" && apt-get -qq "${apt_options[@]}" source --download-only "$gc_package")
}

if ! gc_source_is_cached; then
    mkdir -p "$gc_cache"
    echo "Fetching the source package of the collector into $gc_cache"
    if ! fetch_gc_source || ! gc_source_is_cached; then
        rm -f "$gc_cache/$gc_tarball"
        echo "install-deps: could not fetch $gc_tarball with SHA-256 $gc_sha256;" \
            "configure with -DOXLEN_NATRUN_SHARED_COLLECTOR=ON to keep the shared collector" >&2
        exit 1
    fi
fi
