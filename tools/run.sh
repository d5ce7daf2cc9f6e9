#!/usr/bin/env bash
# Builds Talvex and starts it, optionally with a file: tools/run.sh [file]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/tools/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" qt6-qpa-plugins
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DTALVEX_BUILD_TESTS=OFF
cmake --build "$here/build" -j"$(nproc)"
exec "$here/build/talvex" "$@"
