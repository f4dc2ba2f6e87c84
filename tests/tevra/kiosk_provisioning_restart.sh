#!/usr/bin/env bash
# A kiosk provisioned, then started again: the whole program under Xvfb against the demonstration server, whose
# kiosk account starts in the maker's organization "karvo", in a temporary home holding the kiosk marker. The
# first start discovers the account and comes up in "karvo"; the account is then moved on both core instances as
# the provisioning does (POST /user by one of the maker's administrators); a new process on the same home comes up
# in the client organization.
#   kiosk_provisioning_restart.sh BUILD_DIR
set -euo pipefail
BUILD_DIR="$(realpath "$1")"
PROGRAM="$BUILD_DIR/bundle/tevra"
SERVER="$BUILD_DIR/tests/support/demo/demo_server"
# How long a start may take to show its organization.
BOUND_SECONDS="${BOUND_SECONDS:-60}"
unset DISPLAY WAYLAND_DISPLAY

WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

export HOME="$WORK/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
chmod 700 "$HOME"
echo "DEMO-KIOSK-0002" > "$HOME/.karvo_serial"

URLS="$WORK/urls.env"
"$SERVER" --urls "$URLS" --kiosk-key "$HOME/.ssh/id_rsa_private.pem" --kiosk-organization karvo --no-scenario \
  >/dev/null 2>"$WORK/server.log" &
SERVER_PID=$!
for _ in $(seq 1 100); do
  [ -s "$URLS" ] && break
  sleep 0.1
done
[ -s "$URLS" ] || { echo "kiosk_provisioning_restart: demo_server gave no URLs" >&2; cat "$WORK/server.log" >&2; exit 1; }
# shellcheck disable=SC1090
. "$URLS"
export API_ulvicoreLogistic_url API_ulvicoreBrokerEu_url ENABLE_SMART_PRINT=true
export TEVRA_TEST_SERVER=1 TEVRA_TEST_OPENAPI_URL="$API_openapi_url" TEVRA_TEST_PELLAM_URL="$API_pellam_url"

MARK="FleetStore: Setting current organization: "
# One start of the program, its output in $1, until it shows the organization it came up in (at most
# BOUND_SECONDS); prints that organization.
start() {
  LOG="$1" PROGRAM="$PROGRAM" MARK="$MARK" BOUND_SECONDS="$BOUND_SECONDS" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    NO_AT_BRIDGE=1 "$PROGRAM" >"$LOG" 2>&1 &
    pid=$!
    for _ in $(seq 1 $((BOUND_SECONDS * 10))); do
      grep -q -F "$MARK" "$LOG" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' >/dev/null 2>&1 || true
  grep -F "$MARK" "$1" | head -n 1 | sed "s/.*$MARK//" || true
}

authenticate() {
  curl -s -f -X POST "$API_ulvicoreLogistic_url/user/authenticate" -H "Content-Type: application/json" \
    -d "{\"username\":\"$1\",\"password\":\"demo-pass-27\",\"organizationLabel\":\"*\"}"
}

first="$(start "$WORK/first.log")"
if [ "$first" != "karvo" ]; then
  echo "kiosk_provisioning_restart: the new kiosk came up in \"$first\", not in \"karvo\"" >&2
  tail -n 40 "$WORK/first.log" >&2
  exit 1
fi

kiosk_oid="$(authenticate kiosk@karvo.demo.example | jq -r .data.oid)"
admin_jwt="$(authenticate support@karvo.demo.example | jq -r .data.jwt)"
for url in "$API_ulvicoreLogistic_url" "$API_ulvicoreBrokerEu_url"; do
  curl -s -f -X POST "$url/user" -H "Content-Type: application/json" -H "Authorization: Bearer $admin_jwt" \
    -d "{\"oid\":\"$kiosk_oid\",\"organizationLabel\":\"tilleuls\"}" >/dev/null
done

second="$(start "$WORK/second.log")"
if [ "$second" != "tilleuls" ]; then
  echo "kiosk_provisioning_restart: after the move the kiosk came up in \"$second\", not in \"tilleuls\"" >&2
  tail -n 40 "$WORK/second.log" >&2
  exit 1
fi
echo "kiosk_provisioning_restart: a new kiosk in karvo, moved, started again in tilleuls"
