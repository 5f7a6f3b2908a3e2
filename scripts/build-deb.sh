#!/usr/bin/env bash
# Builds the Debian package build-deb/trevasol_<version>_<arch>.deb (installs missing build
# packages first, which needs root). Install it with: sudo apt install ./build-deb/trevasol_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTREVASOL_BUILD_TESTS=OFF -DTREVASOL_BUILD_BENCH=OFF >/dev/null
cmake --build build-deb
(cd build-deb && cpack -G DEB >/dev/null)
ls "$PWD"/build-deb/trevasol_*.deb
