#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# a seed corpus made of the sample world and test fixtures. The corpus grows in
# build/fuzz/corpus and is kept between runs; a crash or sanitizer report
# leaves its input in build/fuzz/artifacts and makes the script fail.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]    (default: 60, all)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${NUVIK_FUZZ_PACKAGES[@]}"

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(databank_fuzz queue_fuzz source_fuzz shell_fuzz check_fuzz)

build=build/fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVIK_FUZZ=ON \
  -DNUVIK_EXPLORER=OFF -DNUVIK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The seeds of each target: files of the sample world and of fuzz/seeds.
seeds_of() {
  case $1 in
    databank_fuzz | check_fuzz) echo examples/C/FileLoc examples/C/Data/* fuzz/seeds/databank/* ;;
    queue_fuzz) echo examples/C/Queue/* fuzz/seeds/queue/* ;;
    source_fuzz) echo fuzz/seeds/source/* ;;
    shell_fuzz) echo fuzz/seeds/shell/* ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/artifacts"
  # shellcheck disable=SC2046
  cp $(seeds_of "$target") "$corpus"/ 2>/dev/null || true
  echo "== $target: $seconds s =="
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" 2>"$build/$target.log"; then
    failed+=("$target")
    tail -40 "$build/$target.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in: ${failed[*]} (inputs in $build/artifacts)"
  exit 1
fi
echo "fuzz: no crash"
