#!/usr/bin/env bash
# Builds the Debian package: a Release build without tests or benchmarks in
# build/package, then `cpack -G DEB`; builds tests/consumer against the
# library as the package holds it, and lists the package's files.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages dpkg-dev   # dpkg-shlibdeps, which finds the package's dependencies

dir=build/package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DNUVIK_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/nuvik_*.deb
(cd "$dir" && cpack -G DEB)
package=$(ls "$dir"/nuvik_*.deb)

unpacked=$(mktemp -d /tmp/nuvik-package-XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$dir/CMakeCache.txt")
tests/consumer/build.sh "$unpacked/usr" "$(command -v c++)" Ninja "$libdir"

dpkg-deb --info "$package"
dpkg-deb -c "$package"
