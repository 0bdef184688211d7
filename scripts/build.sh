#!/usr/bin/env bash
# Configures (Ninja, RelWithDebInfo, ccache) and builds everything into <source root>/build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# Let ccache hit across fresh clones in other folders.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1

if [[ -e "$BUILD" && ! -w "$BUILD" ]]; then
  echo "build: ERROR: $BUILD is not writable by $(id -un) (made by another user?); remove it or fix its owner." >&2
  exit 1
fi

echo "build: configuring $BUILD"
if ! cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  echo "build: ERROR: CMake could not configure the project (messages above)." >&2
  exit 1
fi

# CMake 3.25 does not rerun AUTOMOC when a configure adds a source file to an existing target
# (its moc step only tracks the files it saw last time), which ends in "undefined reference to
# vtable" for a new Q_OBJECT class. Its settings file changes then, so drop the step's stamp.
while IFS= read -r -d '' info; do
  autogen_dir=$(dirname "$info")                                     # .../CMakeFiles/<t>_autogen.dir
  stamp="$(dirname "$(dirname "$autogen_dir")")/$(basename "$autogen_dir" .dir)/timestamp"
  if [[ -e "$stamp" && "$info" -nt "$stamp" ]]; then
    rm -f "$stamp"
  fi
done < <(find "$BUILD" -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json' -print0)

echo "build: building"
if ! cmake --build "$BUILD"; then
  echo "build: ERROR: the build failed; the first compiler or linker error above is the cause." >&2
  exit 1
fi
echo "build: done"
