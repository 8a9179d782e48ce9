#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build, then once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# Then each fuzz target runs briefly. LUMAROO_QUICK=1 skips the sanitizer and
# fuzz passes during development. Tests run two at a time: each starts its own
# servers, buses and displays, so they never meet.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

build_preset linux
ctest --preset linux --parallel 2

if [ "${LUMAROO_QUICK:-0}" != 1 ]; then
    echo "== The same tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
    build_preset linux-asan
    ctest --preset linux-asan --parallel 2

    echo "== Fuzz targets, a few thousand inputs each =="
    scripts/fuzz.sh 3000
fi
