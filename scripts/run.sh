#!/usr/bin/env bash
# Sets up the machine, builds the system and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
mkdir -p build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >build.configure.log 2>&1 || { cat build.configure.log; exit 1; }
cmake --build build -j"$(nproc)"
if [ -x build/bin/qualonserver ]; then
  exec build/bin/qualonserver "$@"
fi
echo "Built the libraries and plug-ins under build/; the engine host is not part of this build yet:"
ls build/lib build/plugins 2>/dev/null || true
