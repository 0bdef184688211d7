#!/usr/bin/env bash
# Kills a selling till again and again and checks that no sale was lost or doubled.
#
#   scripts/kill-trials.sh [TRIALS]      (default 1000; run by hand, not by CI)
#
# Each trial starts build/tests/till_trial on one temporary demo till; the till logs in and sells
# bills of two lines, printing "SOLD <n>" once a bill is closed. After a random moment the trial
# ends it, by turns with kill -9 and with SIGTERM (which must end it cleanly within 10 s). At the
# end every bill the till reported sold must be in the database exactly once, whole.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TRIALS=${1:-1000}
TRIAL="$ROOT/build/tests/till_trial"
MKDEMO="$ROOT/build/scripts/till-mkdemo"
for program in "$TRIAL" "$MKDEMO"; do
  if [[ ! -x "$program" ]]; then
    echo "kill-trials: $program is missing: run scripts/build.sh first" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/till-kill-trials.XXXXXX")
pid=
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/lock" "$work/runtime"
export FIREBIRD_LOCK="$work/lock" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
"$MKDEMO" "$work/till" >/dev/null

sold="$work/sold.txt"
: >"$sold"
kills=0 terms=0 clean_terms=0 hung=0
for ((i = 1; i <= TRIALS; i++)); do
  out="$work/run.out"
  # Bill names of this trial start at i*100000, so that a bill saved but not reported by one
  # trial never shares its name with another trial's bill.
  "$TRIAL" sales "$work/till" $((i * 100000)) >"$out" 2>"$work/run.err" &
  pid=$!
  # Somewhere between the start-up and a few dozen bills.
  sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
  sleep "$((RANDOM % 2))"
  if ((i % 2)); then
    kills=$((kills + 1))
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  else
    terms=$((terms + 1))
    kill -TERM "$pid" 2>/dev/null || true
    for ((t = 0; t < 100; t++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      hung=$((hung + 1))
      kill -9 "$pid" 2>/dev/null || true
    fi
    status=0
    wait "$pid" 2>/dev/null || status=$?
    if ((status == 0)); then
      clean_terms=$((clean_terms + 1))
    else
      echo "kill-trials: trial $i: SIGTERM ended the till with status $status; its last words:" >&2
      tail -n 5 "$work/run.err" >&2
    fi
  fi
  pid=
  grep '^SOLD ' "$out" >>"$sold" || true
  if ((i % 50 == 0)); then echo "kill-trials: $i of $TRIALS trials done"; fi
done

result=$("$TRIAL" check "$work/till" "$sold") && status=0 || status=$?
read -r _ checked _ lost _ doubled _ broken <<<"$result"
echo "trials:                $TRIALS (kill -9: $kills, SIGTERM: $terms)"
echo "SIGTERM ended cleanly: $clean_terms of $terms (still running after 10 s: $hung)"
echo "sales checked:         $checked"
echo "bills lost:            $lost"
echo "bills doubled:         $doubled"
echo "bills not whole:       $broken"
if ((status != 0 || hung > 0 || clean_terms != terms)); then exit 1; fi
