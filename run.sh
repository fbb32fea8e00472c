#!/usr/bin/env bash
# Builds and starts the explorer vesk. With --demo it starts on a fresh copy
# of the sample world in examples/. Other arguments go to vesk.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/configure.sh
# Only what building and running need: the tests' packages are ./test.sh's.
install_missing "${NUVIK_BUILD_PACKAGES[@]}"

configure_release build/release
# NUVIK_CONFIGURE_ONLY=1: the configuration alone (./test.sh checks with it
# that the two commands share one build).
[ "${NUVIK_CONFIGURE_ONLY:-}" = 1 ] && exit 0
# The programs, their manual pages and the library: all that
# `cmake --install build/release` puts in place (not the tests: ./test.sh).
cmake --build build/release -j "$(nproc)" --target installables

if [ "${1:-}" = "--demo" ]; then
  shift
  demo=$(mktemp -d /tmp/vesk-demo-XXXXXX)
  cp -r examples/. "$demo"/
  export NUVIK_ROOT="$demo"
  export NUVIK_PROGRAM_DIR='C:\Vesk'
  echo "Demo world (drive C: and its program folder C:\\Vesk) in $demo"
fi
exec build/release/explorer/vesk "$@"
