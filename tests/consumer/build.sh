#!/usr/bin/env bash
# Builds tests/consumer against the library installed under PREFIX twice, once
# through find_package(nuvik) and once through pkg-config, and runs both.
# Usage: build.sh PREFIX CXX_COMPILER CMAKE_GENERATOR LIBDIR
set -euo pipefail
prefix=$1 cxx=$2 generator=$3 libdir=$4
source=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/nuvik-consumer-build-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== find_package(nuvik) =="
cmake -S "$source" -B "$work/cmake" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake"
"$work/cmake/consumer"

echo "== pkg-config nuvik =="
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
# nuvik.pc names the prefix it was installed under: an unpacked package's is
# /usr, though the tree stands under PREFIX.
flags=$(pkg-config --define-variable=prefix="$prefix" --cflags --libs nuvik)
echo "$flags"
# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++20 -Wall -Wextra -Werror "$source/main.cpp" $flags -o "$work/consumer-pkg-config"
"$work/consumer-pkg-config"
echo "both consumers passed"
