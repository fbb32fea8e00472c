#!/usr/bin/env bash
# Builds the Debian packages nuvik (the command-line tool), vesk (the
# explorer) and nuvik-dev (the library):
# a Release build without tests or benchmarks in build/package, then
# `cpack -G DEB`; builds tests/consumer against the library as the two
# packages hold it, lists the packages' files and, where lintian is
# installed, checks them with `lintian --pedantic` (exit 1 on an error).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
# The build's own packages only (no GoogleTest, no Google Benchmark), and
# dpkg-dev and file, with which cpack finds the packages' dependencies
# (dpkg-shlibdeps on the files that file(1) calls ELF).
install_missing "${NUVIK_BUILD_PACKAGES[@]}" dpkg-dev file

dir=build/package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DNUVIK_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/nuvik_*.deb "$dir"/nuvik-dev_*.deb "$dir"/vesk_*.deb
(cd "$dir" && cpack -G DEB)
packages=("$dir"/nuvik_*.deb "$dir"/nuvik-dev_*.deb "$dir"/vesk_*.deb)

unpacked=$(mktemp -d /tmp/nuvik-package-XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
# The library as nuvik-dev and nuvik hold it, without the explorer's package:
# nothing of Qt is on the consumer's way.
for package in "$dir"/nuvik_*.deb "$dir"/nuvik-dev_*.deb; do dpkg-deb -x "$package" "$unpacked"; done
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$dir/CMakeCache.txt")
tests/consumer/build.sh "$unpacked/usr" "$(command -v c++)" Ninja "$libdir"

for package in "${packages[@]}"; do
  dpkg-deb --info "$package"
  dpkg-deb -c "$package"
done
if command -v lintian >/dev/null; then
  echo "== lintian --pedantic =="
  lintian --pedantic --fail-on error "${packages[@]}"
fi
