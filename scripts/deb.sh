#!/usr/bin/env bash
# Builds the Debian package, build/package/lumaroo_<version>_<arch>.deb, after
# installing what is missing. Install it with `sudo apt install ./lumaroo_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
build_preset linux
cpack --config build/linux/CPackConfig.cmake -G DEB -B build/package
ls build/package/lumaroo_*.deb
