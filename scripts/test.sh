#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest. Arguments go to ctest
# (e.g. scripts/test.sh -R tst_paths). Exits with ctest's status.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"

# A private runtime folder for Qt (it must be 0700), removed afterwards.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/till-runtime.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

cd "$ROOT/build"
status=0
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
  ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@" </dev/null || status=$?
exit "$status"
