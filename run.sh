#!/usr/bin/env bash
# Builds and starts the main program. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target nuvik
exec build/release/nuvik --help "$@"
