#!/usr/bin/env bash
# Kills nuvik at random moments of its writes a few hundred times (RUNS per
# command, 100 by default) and checks that every databank and queue holds its
# old content or its new one. Run after a build (./test.sh, or cmake --build).
set -euo pipefail
cd "$(dirname "$0")/.."
NUVIK_CRASH_RUNS=${RUNS:-100} build/release/tests/processes_tests \
  --gtest_filter='Processes.AWriterKilledAtAnyMomentLeavesTheOldOrTheNewContent'
