#!/usr/bin/env bash
# Tills racing on one Firebird server: checks that no bill is closed twice or rung by two tills,
# and that points and totals stay right.
#
#   scripts/two-till-trials.sh [MINUTES] [TILLS]     (default 3 minutes, 2 tills; run by hand)
#
# A private Firebird server listens on 127.0.0.1 (a free port) with the demo till's databases.
# Each till has its own folder whose ip2.txt, ip.txt and ipm.txt name those databases, and its own
# item. Until the time is up, each till runs build/tests/till_trial ring again and again: it logs
# in and rings up and closes cash bills of two lines for one customer, on the shared open bills as
# the touch screen does. At the end the databases are counted (till_trial tally).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MINUTES=${1:-3}
TILLS=${2:-2}
BILLS_PER_RUN=25
TRIAL="$ROOT/build/tests/till_trial"
MKDEMO="$ROOT/build/scripts/till-mkdemo"
for program in "$TRIAL" "$MKDEMO"; do
  if [[ ! -x "$program" ]]; then
    echo "two-till-trials: $program is missing: run scripts/build.sh first" >&2
    exit 1
  fi
done
for program in /usr/sbin/firebird /usr/bin/isql-fb; do
  if [[ ! -x "$program" ]]; then
    echo "two-till-trials: $program is missing (packages firebird3.0-server, firebird3.0-utils)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/till-two-tills.XXXXXX")
server_pid=
till_pids=()
cleanup() {
  for p in "${till_pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  if [[ -n "$server_pid" ]]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    for ((t = 0; t < 20; t++)); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/lock" "$work/runtime" "$work/server" "$work/server/lock" "$work/shared"
export FIREBIRD_LOCK="$work/lock" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen

# The server: its own folder, security database and port, on 127.0.0.1 only.
password=$(LC_ALL=C tr -dc 'a-zA-Z0-9' </dev/urandom | head -c 16 || true)
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/server/firebird.conf" <<EOF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $work/server/security.fdb
EOF
FIREBIRD="$work/server" FIREBIRD_LOCK="$work/server/lock" /usr/bin/isql-fb -q -b >/dev/null <<EOF
CREATE DATABASE '$work/server/security.fdb' USER 'SYSDBA';
CREATE USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
COMMIT;
EOF
FIREBIRD="$work/server" FIREBIRD_LOCK="$work/server/lock" /usr/sbin/firebird >"$work/server.log" 2>&1 &
server_pid=$!
for ((t = 0; t < 100; t++)); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.1
done

# The shop's databases, from a demo till; the tills use them with this password.
"$MKDEMO" "$work/demo" >/dev/null
cp "$work/demo/POSLUMERIA.gdb" "$work/shared/pos.fdb"
cp "$work/demo/backoffice.fdb" "$work/demo/backoffice2.fdb" "$work/shared/"
sql() {
  ISC_USER=SYSDBA ISC_PASSWORD=$password /usr/bin/isql-fb -q -b "127.0.0.1/$port:$work/shared/pos.fdb" >/dev/null
}
{
  echo "UPDATE CONFIGS SET MYPRN = 'OFF', ORDERCHEF = '', KITCHEN = '', BAR = '', PIZZA = '';"
  for ((i = 1; i <= TILLS; i++)); do
    echo "INSERT INTO STOCK (ITEM, DESCR1, POSPRICE1, STYPE, CATEGORY, VAT, QTY, YESNO)" \
      "VALUES ('$((8100 + i))', 'Item $((8100 + i))', 12000, 19, '1', 0, 500, 'ALL');"
  done
  echo "COMMIT;"
} | sql
for ((i = 1; i <= TILLS; i++)); do
  cp -r "$work/demo" "$work/till$i"
  printf '127.0.0.1/%s:%s\r\n' "$port" "$work/shared/pos.fdb" >"$work/till$i/ip2.txt"
  printf '127.0.0.1/%s:%s\r\n' "$port" "$work/shared/backoffice.fdb" >"$work/till$i/ip.txt"
  printf '127.0.0.1/%s:%s\r\n' "$port" "$work/shared/backoffice2.fdb" >"$work/till$i/ipm.txt"
  printf 'database_password = %s\n' "$password" >"$work/till$i/till.conf"
  chmod 660 "$work/till$i/till.conf"
done

# Each till rings until the time is up.
till_loop() {
  local i=$1 end=$2
  while ((SECONDS < end)); do
    "$TRIAL" ring "$work/till$i" "$((8100 + i))" "$BILLS_PER_RUN" >>"$work/till$i.out" 2>>"$work/till$i.err" || true
  done
}
end=$((SECONDS + MINUTES * 60))
for ((i = 1; i <= TILLS; i++)); do
  till_loop "$i" "$end" &
  till_pids+=($!)
done
for p in "${till_pids[@]}"; do wait "$p" || true; done
till_pids=()

cat "$work"/till*.out >"$work/all.out"
result=$("$TRIAL" tally "$work/till1" "$work/all.out") && status=0 || status=$?
read -r _ bills _ twice _ rung _ doubled _ missing _ wrong _ orphans _ balance <<<"$result"
echo "tills:                    $TILLS for $MINUTES min"
echo "bills closed:             $bills (reported: $(grep -c '^CLOSED ' "$work/all.out" || true))"
echo "bills not closed:         $(grep -c '^NOTCLOSED ' "$work/all.out" || true)"
echo "messages to the cashier:  $(grep -c '^SAID ' "$work/all.out" || true)"
echo "closed twice:             $twice"
echo "rung by two tills:        $rung"
echo "points doubled:           $doubled"
echo "points missing:           $missing"
echo "points balance wrong:     $balance"
echo "totals wrong:             $wrong"
echo "lines without a bill:     $orphans"
if grep -q '^SAID ' "$work/all.out"; then
  echo "what the tills said:"
  grep -h '^SAID ' "$work/all.out" | sort | uniq -c | sort -rn | head -n 10
fi
exit "$status"
