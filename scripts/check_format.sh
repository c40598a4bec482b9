#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file differs from .clang-format.
# One clang-format for all of them: it names each file it would change.
set -euo pipefail
cd "$(dirname "$0")/.."
# From a tarball (no git) the build folders are not ours to check.
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
  find . \( -path './build*' -o -path ./debian/build -o -path './.git' -o -name node_modules \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
[ ${#files[@]} -gt 0 ] || exit 0
if report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  exit 0
fi
mapfile -t bad < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ ${#bad[@]} -eq 0 ]; then
  printf '%s\n' "$report" >&2  # clang-format itself failed
  exit 1
fi
echo "not formatted (run clang-format -i): ${bad[*]}" >&2
exit 1
