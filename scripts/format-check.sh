#!/usr/bin/env bash
# Fails when a C++ file of the tree deviates from .clang-format: a check, it
# rewrites nothing. To format: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
# The tracked files; outside a git checkout, the sources of the tree.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files() { git ls-files '*.cpp' '*.h'; }
else
  files() { find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print; }
fi
if ! files | xargs clang-format --dry-run --Werror; then
  echo "FAILED: the files above deviate from .clang-format" >&2
  exit 1
fi
