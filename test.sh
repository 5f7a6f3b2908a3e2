#!/usr/bin/env bash
# Installs what the tests need (root); builds the programs and the benchmarks and tests the .deb;
# then builds the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer and runs it
# with CTest against a local Firebird server, where any report fails the run.
set -euo pipefail
cd "$(dirname "$0")"

# Each phase's time, printed at the end however the run ends.
phases=()
phase_start=$SECONDS
phase_done() {
    phases+=("$(printf '%-18s %4d s' "$1" $((SECONDS - phase_start)))")
    phase_start=$SECONDS
}
server_started=0
finish() {
    local status=$?
    # An install still running is let finish: apt is never cut off halfway.
    if [ -n "${test_packages:-}" ]; then wait "$test_packages" 2> /dev/null || true; fi
    # A server that was already running (another checkout's tests use it) stays up.
    if [ "$server_started" -eq 1 ]; then scripts/firebird-server.sh stop; fi
    if [ ${#phases[@]} -gt 0 ]; then
        echo "test.sh: time per phase"
        printf '  %s\n' "${phases[@]}"
    fi
    return "$status"
}
trap finish EXIT

# What the builds need first; what only the tests need (LibreOffice, a Firebird server) installs
# while the programs build, and is waited for before the package test, which asks apt.
scripts/install-deps.sh
phase_done "install"
mkdir -p build
scripts/install-deps.sh --test > build/install-test.log 2>&1 &
test_packages=$!

# ccache serves both builds; paths are taken relative to this folder and the build folder's
# name is left out of the hash, so a fresh clone elsewhere (CI) finds what an earlier one
# compiled. The sloppiness lets it serve units built with the precompiled header.
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
# The plain folder builds what ships and the benchmarks (they must keep compiling); the tests
# are built and run once, in the sanitizer folder below, which is where they catch the most.
# No -g: the package is stripped, and debug information only costs compile and link time.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DTREVASOL_BUILD_TESTS=OFF > /dev/null
cmake --build build -j"$(nproc)"
phase_done "build"

if ! wait "$test_packages"; then
    cat build/install-test.log >&2
    echo "test.sh: the packages the tests need did not install (above)" >&2
    exit 1
fi
phase_done "test packages"

# The .deb, unpacked into a scratch root, runs from there.
scripts/package-test.sh build
phase_done "package test"

# The sanitizer build: its own folder, no benchmarks. -O1 keeps it quick enough to run in full.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTREVASOL_BUILD_BENCH=OFF -DTREVASOL_FUZZ=OFF > /dev/null
cmake --build build-asan -j"$(nproc)"
phase_done "sanitizer build"

# The server tests log in to a local server; the others use embedded databases.
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then server_started=1; fi
eval "$(scripts/firebird-server.sh start)"

# Every report goes to a file as well, so one from a child process (the CLI tests run
# trevasol-cli) fails the run even where the test does not look at its exit status. Leaks are
# suppressed only inside libraries we do not own (tests/sanitizers/lsan.supp).
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Freed memory is overwritten: a stale read that only Qt's own (uninstrumented) code makes
# then fails loudly instead of finding the old bytes still there. Redzones of at least 256 bytes
# keep every heap block off 16 bytes past a page boundary, where this toolchain's leak check
# takes the dynamic TLS block of a loaded library (the embedded engine's, a Qt plugin's) for an
# old glibc layout, reads a bogus range from it and crashes its tracer. Frames are not
# symbolized while the suite runs: the leak check at each exit symbolized the frames under its
# suppressed leaks, which doubled every process's start. A report is symbolized when printed.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:redzone=256:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:max_free_fill_size=4096:symbolize=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
status=0
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" || status=$?
phase_done "sanitizer tests"
if compgen -G "$reports/*" > /dev/null; then
    scripts/symbolize-reports.sh "$reports"/* >&2
    echo "test.sh: the sanitizers reported faults (above)" >&2
    status=1
fi
exit "$status"
