#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build, then once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# LUMAROO_QUICK=1 skips the sanitizer pass during development.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build_preset linux
ctest --preset linux

if [ "${LUMAROO_QUICK:-0}" != 1 ]; then
    echo "== The same tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
    build_preset linux-asan
    ctest --preset linux-asan
fi
