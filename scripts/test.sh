#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. the whole project, warnings as errors, all tests in parallel;
#   2. the platform and core tests again under the address and undefined-behaviour sanitizers;
#   3. the operation runtime tests under the thread sanitizer;
#   4. the fuzz targets (archives, remote-object frames) for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

# Line tables are all the sanitizers' reports and a debugger's backtraces need; full debug
# information would make the four trees several times larger on disk.
configure() { # dir, extra args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DQUALON_WERROR=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
    "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}

mkdir -p build
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

mkdir -p build-asan
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DQUALON_SANITIZE=address,undefined -DQUALON_SANITIZED_SUBSET=ON
cmake --build build-asan -j"$jobs"

mkdir -p build-tsan
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUALON_SANITIZE=thread -DQUALON_SANITIZED_SUBSET=ON
cmake --build build-tsan -j"$jobs"

if [ -f fuzz/CMakeLists.txt ]; then
  mkdir -p build-fuzz
  configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUALON_FUZZ=ON -DQUALON_SANITIZED_SUBSET=ON -DQUALON_SANITIZE=address,undefined
  cmake --build build-fuzz -j"$jobs"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# die_after_fork=0: the tests that start programs through QProcess (the engine server, the
# client) fork from a process that has threads, and the sanitizer would otherwise end the
# child as soon as anything in it starts a thread before it executes the program.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/scripts/tsan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"

if [ -f fuzz/CMakeLists.txt ]; then
  ctest --test-dir build-fuzz -j"$jobs" -L fuzz
fi
# GLib hands its small blocks from thread to thread under a lock the sanitizer cannot see
# unless they come from malloc (scripts/tsan.supp).
G_SLICE=always-malloc ctest --test-dir build-tsan -j"$jobs" -L thread
ctest --test-dir build-asan -j"$jobs" -L sanitize
ctest --test-dir build -j"$jobs"
