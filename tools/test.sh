#!/usr/bin/env bash
# Builds Talvex with its tests and runs every test, headless: the test suite,
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short bounded run of each fuzz target.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/tools/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" qt6-qpa-plugins libgtest-dev libbenchmark-dev \
    python3 poppler-utils appstream desktop-file-utils clang libclang-rt-14-dev acl dpkg-dev lintian \
    fortunes-ru
jobs="$(nproc)"
fuzz_seconds="${TALVEX_FUZZ_SECONDS:-20}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tools/sanitizers/lsan.supp:print_suppressions=0"

configure_and_build() { # folder, cmake options...; TARGETS, when set, builds only those
    local folder="$1"
    shift
    cmake -S "$here" -B "$folder" -DTALVEX_BUILD_TESTS=ON "$@"
    cmake --build "$folder" -j"$jobs" ${TARGETS:+--target $TARGETS}
}

echo "== Tests"
configure_and_build "$here/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_BUILD_BENCH=ON
(cd "$here/build-tests" && ctest --output-on-failure -j"$jobs")

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
(cd "$here/build-sanitize" && ctest --output-on-failure -j"$jobs")

echo "== Fuzzing, ${fuzz_seconds} s a target"
# Only the fuzz targets: the tests ran twice already.
fuzz_targets="fuzz_document fuzz_conversions fuzz_journal fuzz_forms"
CC=clang CXX=clang++ TARGETS="$fuzz_targets" configure_and_build "$here/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALVEX_BUILD_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
passed=0
for target in document:fuzz_document conversions:fuzz_conversions journal:fuzz_journal forms:fuzz_forms; do
    corpus="${target%%:*}"
    program="${target##*:}"
    work="$(mktemp -d)"
    cp "$here/fuzz/corpus/$corpus"/* "$work/"
    # New inputs go to a scratch copy of the corpus; a failing input is kept
    # in build-fuzz to become a regression case.
    if ! "$here/build-fuzz/fuzz/$program" -max_total_time="$fuzz_seconds" -max_len=4096 \
            -artifact_prefix="$here/build-fuzz/$program-" "$work" > "$work.log" 2>&1; then
        tail -60 "$work.log"
        echo "fuzz: $passed passed, 1 failed"
        exit 1
    fi
    echo "$program: $(grep -E '^Done' "$work.log")"
    rm -rf "$work" "$work.log"
    passed=$((passed + 1))
done
echo "fuzz: $passed passed, 0 failed"
