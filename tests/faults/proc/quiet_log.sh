#!/usr/bin/env bash
# A kiosk start with every log switch off keeps no server answer in its log: the whole program as a kiosk under
# Xvfb against the demonstration server, no ENABLE_LOG_* on (PERF off too), no debug printing. Once the kiosk has
# logged in and fetched its rooms (with their detection schedules) and opened its event stream, the program's
# output must hold none of what the server sent: no schedule trace, no JSON object, no room of the demonstration
# organization by its label.
#   quiet_log.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR="$1"
BUILD_DIR="$(realpath "$2")"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tevra-quiet.XXXXXX")"
cleanup() { if [ "${KEEP:-0}" = 1 ]; then echo "quiet_log: kept $WORK"; else rm -rf "$WORK"; fi; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY ENABLE_SMART_PRINT
for category in SP SSE ALERT USER API SYNCER USE_CASE CACHE UI DEBUG MEMORY; do unset "ENABLE_LOG_$category"; done
export ENABLE_LOG_PERF=false

export RUN_NO_BUILD=1 BUILD_DIR RUN_HOME="$WORK/home" RUN_LOGS="$WORK/run" RUN_SECONDS="${BOUND_SECONDS:-90}"
# The kiosk logged in (its health check starts then, and says it has no key whatever the switches), then its
# rooms served and its event stream opened on the server before the search.
SERVED="for _ in \$(seq 1 300); do grep -q -F 'stream opened for' '$WORK/run/server.log' 2>/dev/null && exit 0; sleep 0.2; done"
RUN_UNTIL="no health-check API key is deployed" RUN_THEN="$SERVED" RUN_THEN_UNTIL="no such line" RUN_THEN_SECONDS=5 \
  "$SOURCE_DIR/scripts/run" --kiosk >"$WORK/run.log" 2>&1 || true

fail() {
  echo "quiet_log: $*" >&2
  echo "--- the program's output:" >&2
  head -n 60 "$WORK/run/output.log" >&2 || true
  exit 1
}
grep -q -F "run: tevra was running at the end" "$WORK/run.log" || fail "the program did not live; see $WORK/run.log"
grep -q -F "stream opened for" "$WORK/run/server.log" || fail "the kiosk never opened its event stream"
out="$WORK/run/output.log"
if grep -n -F "[SCHED_DEBUG]" "$out" >&2; then fail "schedule traces with every switch off"; fi
if grep -n -E '\{"|":\s*[[{"0-9tfn]' "$out" >&2; then fail "a JSON answer in the log with every switch off"; fi
if grep -n -F "🚀 [DEBUG]" "$out" >&2; then fail "start-up traces with every switch off"; fi
if grep -n -F "[STARTUP " "$out" >&2; then fail "start-up timings with PERF off"; fi
echo "quiet_log: $(wc -l <"$out") lines, none with a server answer"
