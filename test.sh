#!/usr/bin/env bash
# Installs what the tests need (root), builds, starts a Firebird server for the server tests
# and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh --test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)"

# The server tests log in to a local server; the others use embedded databases.
eval "$(scripts/firebird-server.sh start)"
trap 'scripts/firebird-server.sh stop' EXIT
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The .deb, unpacked into a scratch root, runs from there.
scripts/package-test.sh build
