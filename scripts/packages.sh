# Installs the Debian packages that building and testing need, when missing.
# Sourced by run.sh, test.sh and scripts/package.sh.

# What a build of the programs and the library needs (scripts/package.sh:
# no more), and what the tests, benchmarks and checks need beside it.
NUVIK_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config   # compiler and build
  libcli11-dev                        # CLI11, nuvik's command-line parsing
  qt6-base-dev                        # Qt 6 Widgets and Qt Test, the explorer vesk
  help2man                            # the manual pages, made from the programs' --help
)
NUVIK_PACKAGES=(
  "${NUVIK_BUILD_PACKAGES[@]}"
  libgtest-dev                        # GoogleTest, the unit tests
  libbenchmark-dev                    # Google Benchmark, bench/
  clang-format                        # the format check of the test command
  user-mode-linux                     # Linux 6.1 as a process: scripts/stale-reads-uml.sh
  bindfs                              # a FUSE mount, for the test of the lock's reach
)

# Only for scripts/fuzz.sh: clang with libFuzzer and the sanitizer runtimes.
NUVIK_FUZZ_PACKAGES=(clang libclang-rt-dev)

# install_missing PACKAGE...: installs those of the packages that are missing.
install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# ensure_packages [PACKAGE...]: everything of NUVIK_PACKAGES, and those given.
ensure_packages() {
  install_missing "${NUVIK_PACKAGES[@]}" "$@"
}
