#!/bin/bash
# Detection accuracy on Debian's Russian prose beside uchardet and enca, in
# one run: installs the two tools (and the prose) when missing, then runs
# detection_accuracy from the test build.
#
# usage: bench/detection_accuracy.sh [BUILD_FOLDER [PIECES]]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-tests}"
pieces="${2:-1000}"
missing=()
for package in uchardet enca fortunes-ru; do
    dpkg -s "$package" > /dev/null 2>&1 || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; }
fi
exec "$build/bench/detection_accuracy" /usr/share/games/fortunes/ru "$pieces"
