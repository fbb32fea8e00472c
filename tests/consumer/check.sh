#!/usr/bin/env bash
# Installs a build into a temporary prefix and builds and runs tests/consumer
# against it (build.sh).
# Usage: check.sh BUILD_DIR CXX_COMPILER CMAKE_GENERATOR LIBDIR
set -euo pipefail
build=$1
shift
prefix=$(mktemp -d /tmp/nuvik-consumer-prefix-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$(dirname "$0")/build.sh" "$prefix" "$@"
