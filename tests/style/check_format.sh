#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes
# of it (the style in .clang-format). Fix with: bash tests/style/check_format.sh --fix
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "check_format: $formatter not found (bash scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check_format: ${#bad[@]} file(s) differ from .clang-format; run: bash tests/style/check_format.sh --fix" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
