#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file differs from .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
# From a tarball (no git) the build folders are not ours to check.
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
  find . \( -path './build*' -o -path './.git' -o -name node_modules \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted (run clang-format -i): ${bad[*]}" >&2
  exit 1
fi
