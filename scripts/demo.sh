#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo till folder (once) and starts the till in it.
#   scripts/demo.sh [--prepare-only] [FOLDER]
# FOLDER defaults to demo/ in the source tree. An existing folder is reused as it is; delete it
# to start afresh. --prepare-only creates the folder without starting the till.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

prepare_only=0
folder=""
for arg in "$@"; do
  case "$arg" in
    --prepare-only) prepare_only=1 ;;
    -h | --help)
      sed -n '2,5p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "demo: unknown option $arg (try --help)" >&2
      exit 2
      ;;
    *)
      if [[ -n "$folder" ]]; then
        echo "demo: give one folder only" >&2
        exit 2
      fi
      folder=$arg
      ;;
  esac
done
folder=${folder:-$ROOT/demo}
folder=$(realpath -m -- "$folder")

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"

mkdemo="$ROOT/build/scripts/till-mkdemo"
till="$ROOT/build/app/till"

if [[ -e "$folder" ]]; then
  echo "demo: using the existing demo till in $folder (delete it to create a new one)"
else
  if [[ ! -x "$mkdemo" ]]; then
    echo "demo: ERROR: $mkdemo was not built." >&2
    exit 1
  fi
  echo "demo: creating a demo till in $folder"
  if ! "$mkdemo" "$folder"; then
    rm -rf -- "$folder"  # a half-made folder would be reused next time
    echo "demo: ERROR: till-mkdemo failed (messages above); the half-made $folder was removed." >&2
    exit 1
  fi
fi

if ((prepare_only)); then
  echo "demo: the demo till is ready in $folder"
  echo "demo: start it with: (cd '$folder' && '$till')"
  exit 0
fi

if [[ ! -x "$till" ]]; then
  echo "demo: ERROR: $till was not built." >&2
  exit 1
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "demo: no display here (DISPLAY and WAYLAND_DISPLAY are empty), so the till's window cannot open." >&2
  echo "demo: the demo till is ready in $folder. Run it on a virtual screen with:" >&2
  args=""
  (($# > 0)) && printf -v args ' %q' "$@"
  echo "    xvfb-run -a -s '-screen 0 1280x1024x24' $ROOT/scripts/demo.sh$args" >&2
  echo "demo: or start it later from a desktop session with: (cd '$folder' && '$till')" >&2
  exit 1
fi

echo "demo: starting the till in $folder"
cd "$folder"
exec "$till"
