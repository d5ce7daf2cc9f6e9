#!/usr/bin/env bash
# Builds Talvex with its tests and runs every test, headless.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/tools/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" qt6-qpa-plugins libgtest-dev libbenchmark-dev \
    python3 poppler-utils appstream desktop-file-utils
build="${TALVEX_BUILD_DIR:-$here/build-tests}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_BUILD_TESTS=ON -DTALVEX_BUILD_BENCH=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
