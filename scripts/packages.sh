# Installs the Debian packages that building and testing need, when missing.
# Sourced by run.sh and test.sh.

NUVIK_PACKAGES=(
  g++ cmake ninja-build pkg-config   # compiler and build
  libgtest-dev                        # GoogleTest, the unit tests
  libcli11-dev                        # CLI11, nuvik's command-line parsing
  libbenchmark-dev                    # Google Benchmark, bench/
  qt6-base-dev                        # Qt 6 Widgets and Qt Test, the explorer vesk
  help2man                            # the manual pages, made from the programs' --help
  clang-format                        # the format check of the test command
  user-mode-linux                     # Linux 6.1 as a process: scripts/stale-reads-uml.sh
  bindfs                              # a FUSE mount, for the test of the lock's reach
)

# Only for scripts/fuzz.sh: clang with libFuzzer and the sanitizer runtimes.
NUVIK_FUZZ_PACKAGES=(clang libclang-rt-dev)

ensure_packages() {
  local missing=()
  local package
  for package in "${NUVIK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
