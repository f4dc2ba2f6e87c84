#!/usr/bin/env bash
# Start-up time of the whole program against the demonstration server: from the process's start to the
# login screen being shown (its navigation, with the splash before it), over 5 runs on what is built.
# Each run gets a fresh home. Under Xvfb when there is no display. No threshold: it prints, nothing fails.
#   bench/startup_time.sh            BUILD_DIR (default build), RUNS (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="$(realpath "${BUILD_DIR:-build}")"
RUNS="${RUNS:-5}"
PROGRAM="$BUILD_DIR/bundle/tevra"
SERVER="$BUILD_DIR/tests/support/demo/demo_server"
[ -x "$PROGRAM" ] && [ -x "$SERVER" ] || { echo "startup_time: build tevra and demo_server first" >&2; exit 1; }

BENCH_HOME="$BUILD_DIR/bench-home"
rm -rf "$BENCH_HOME"
mkdir -p "$BENCH_HOME"
URLS="$BENCH_HOME/demo-urls.env"
"$SERVER" --urls "$URLS" >/dev/null 2>"$BENCH_HOME/demo-server.log" &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [ -s "$URLS" ] && break; sleep 0.1; done
[ -s "$URLS" ] || { echo "startup_time: demo_server gave no URLs" >&2; exit 1; }
# shellcheck disable=SC1090
. "$URLS"
export API_ulvicoreLogistic_url API_ulvicoreBrokerEu_url
export TEVRA_TEST_SERVER=1 TEVRA_TEST_OPENAPI_URL="$API_openapi_url" TEVRA_TEST_PELLAM_URL="$API_pellam_url"
export ENABLE_SMART_PRINT=true NO_AT_BRIDGE=1 PROGRAM

# One run: milliseconds from the start to the login screen's navigation, on standard output. A file of its own,
# since xvfb-run's shell does not pass exported functions on.
RUNNER="$BENCH_HOME/one-run.sh"
cat >"$RUNNER" <<'RUN'
home="$BENCH_HOME/run-$1"
mkdir -p "$home" && chmod 700 "$home"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
start=$(date +%s%N)
exec 3< <(exec "$PROGRAM" 2>&1)
pid=$!
while IFS= read -r -t 60 line <&3; do
  case "$line" in
    *"[REDIRECT] /login"*) echo $(( ($(date +%s%N) - start) / 1000000 )); break ;;
  esac
done
kill "$pid" 2>/dev/null || true
RUN
export BENCH_HOME

wrap=()
[ -n "${DISPLAY:-}" ] || wrap=(xvfb-run -a -s "-screen 0 1280x800x24")
times=()
for i in $(seq 1 "$RUNS"); do
  t=$("${wrap[@]}" bash "$RUNNER" "$i")
  [ -n "$t" ] || { echo "startup_time: run $i never showed the login screen" >&2; exit 1; }
  times+=("$t")
  echo "run $i: ${t} ms"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1; s+=$1} END {printf "start-up to login: median %d ms, mean %d ms, min %d ms, max %d ms over %d runs\n", a[int((NR+1)/2)], s/NR, a[1], a[NR], NR}'
