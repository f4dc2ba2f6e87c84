#!/usr/bin/env bash
# Machine faults on a kiosk's home: the whole program (scripts/run --kiosk on what is built) under Xvfb against
# the demonstration server, on a home of its own that holds the kiosk's saved selection (one care unit of three
# hidden) and the fault of the row. Every row checks that the program lives, that it comes up to the live grid
# of the saved selection, and that the selection is still on disk as it was saved.
#   machine_faults.sh SOURCE_DIR BUILD_DIR ROW
# Rows (fault: what is checked besides):
#   corrupt_cache          boxes.sqlite3 is not a database: set aside as .corrupt and made again
#   truncated_cache        boxes.sqlite3 cut to a third of its pages: set aside and made again
#   truncated_preferences  shared_preferences.json cut mid-way: set aside as .corrupt (and said so), a readable
#                          one written
#   secret_foreign_owner   the secure storage's installation secret owned by another user (root only): refused,
#                          set aside, a new one of ours made
#   secret_writable        the secret writable by group and others: refused the same way
#   secret_readable        the secret readable by others: kept (same bytes), narrowed to 0600
#   read_only_data         the data folder made read-only while the kiosk runs, then a restart on it
#   full_disk              the whole home full while the kiosk runs, then a restart on it
# The last two use the storage layer's write-fault seam (TEVRA_TEST_STORAGE_FAULTS, honoured with
# TEVRA_TEST_SERVER=1 only): root ignores chmod, and tmpfs mounts may be refused.
set -euo pipefail
SOURCE_DIR="$1"
BUILD_DIR="$(realpath "$2")"
ROW="$3"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tevra-faults-$ROW.XXXXXX")"
HOME_DIR="$WORK/home"
DATA="$HOME_DIR/.local/share/tevra"
SECRET="$DATA/secure_storage/installation_secret"
CONTROL="$WORK/storage-fault"
export RUN_NO_BUILD=1 BUILD_DIR ENABLE_SMART_PRINT=true ENABLE_LOG_USER=true TEVRA_TEST_STORAGE_FAULTS="$CONTROL"
unset DISPLAY WAYLAND_DISPLAY
LAST_LOG=""

cleanup() {
  chmod -R u+w "$WORK" 2>/dev/null || true
  if [ "${KEEP:-0}" = 1 ]; then echo "machine_faults[$ROW]: kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "machine_faults[$ROW]: $*" >&2
  if [ -n "$LAST_LOG" ]; then
    echo "--- last lines of $LAST_LOG:" >&2
    grep -v SCHED_DEBUG "$LAST_LOG" | tail -n 40 >&2
  fi
  exit 1
}

# The kiosk's saved selection: "Aile Sud" hidden.
mkdir -p "$HOME_DIR" "$DATA"
chmod 700 "$HOME_DIR"
cat >"$HOME_DIR/visibleRoomsets.json" <<'JSON'
{
  "organizationLabel": "tilleuls",
  "initialCreatedAt": "2026-01-05T08:00:00.000000",
  "roomsets": [
    {"openapi_id": null, "ulvicore_id": "rs-00000a", "label": "Aile Nord", "visible": true},
    {"openapi_id": null, "ulvicore_id": "rs-000015", "label": "Aile Sud", "visible": false},
    {"openapi_id": null, "ulvicore_id": "rs-000020", "label": "Unité Iris", "visible": true}
  ],
  "lastUpdated": "2026-01-05T08:00:00.000000"
}
JSON
selection() {
  python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(d["organizationLabel"], [(r["ulvicore_id"], r["visible"]) for r in d["roomsets"]])' "$HOME_DIR/visibleRoomsets.json" \
    2>&1 || true
}
SAVED="$(selection)"
GRID="rooms in 2 care units"

# One start of the kiosk on the row's home, until it shows the saved selection (at most BOUND_SECONDS, 90 by
# default, for a loaded or sanitized build; a normal start takes about 10 s); more settings of
# scripts/run (RUN_THEN...) as arguments.
kiosk_run() {
  local name="$1"
  shift
  LAST_LOG="$WORK/$name.log"
  env "$@" RUN_HOME="$HOME_DIR" RUN_LOGS="$WORK/$name" RUN_SECONDS="${BOUND_SECONDS:-90}" RUN_UNTIL="$GRID" \
    "$SOURCE_DIR/scripts/run" --kiosk >"$LAST_LOG" 2>&1 || true
}

expect_alive() {
  grep -q -F "run: tevra was running at the end" "$LAST_LOG" ||
    fail "the program did not live ($(grep -F 'run: tevra' "$LAST_LOG" || echo 'no end line'))"
}

# The invariants of every row.
expect_saved_grid() {
  expect_alive
  grep -q -E "KioskPage: showing [1-9][0-9]* $GRID" "$LAST_LOG" || fail "the live grid of the saved selection never showed"
  [ "$(selection)" = "$SAVED" ] || fail "the saved selection changed: $(selection)"
}

expect_file() { [ -e "$1" ] || fail "no ${1#"$WORK"/}"; }
expect_logged() { grep -q -F -- "$1" "$LAST_LOG" || fail "nothing logged as \"$1\""; }
mode_of() { stat -c %a "$1"; }
# What was saved under a folder; the box store is a cache, and SQLite itself (not the storage layer) rewrites and
# removes its files at closing, which the seam does not reach.
digest_of() { find "$1" -type f ! -name 'boxes.sqlite3*' -print0 | sort -z | xargs -0 sha256sum; }

plant_secret() {
  mkdir -p "$(dirname "$SECRET")"
  chmod 700 "$(dirname "$SECRET")"
  head -c 32 /dev/urandom >"$SECRET"
  chmod 600 "$SECRET"
}

# A refused secret: set aside, replaced by a new one of ours, and the loss said out loud.
expect_secret_refused() {
  expect_file "$SECRET.corrupt"
  expect_file "$SECRET"
  [ "$(stat -c %u "$SECRET")" = "$(id -u)" ] || fail "the installation secret in use is not ours"
  [ "$(mode_of "$SECRET")" = 600 ] || fail "the new installation secret has mode $(mode_of "$SECRET")"
  cmp -s "$SECRET" "$SECRET.corrupt" && fail "the refused secret is still the one in use"
  expect_logged "the stored logins were lost"
}

# A fault switched on while the kiosk shows its grid; the kiosk then lives on it for a few seconds, and is
# started again on the same home with the fault still there.
fault_while_running() {
  local fault="$1"
  local before
  kiosk_run running RUN_THEN="echo '$fault' >'$CONTROL'" RUN_THEN_UNTIL="no such line" RUN_THEN_SECONDS=5
  expect_saved_grid
  before="$(digest_of "$HOME_DIR/.local/share")"
  local config_before
  config_before="$(sha256sum <"$HOME_DIR/visibleRoomsets.json")"
  kiosk_run restarted
  expect_saved_grid
  # The fault did stop the writes: the kiosk came up without keeping its login.
  expect_logged "the kiosk credentials could not be stored"
  # Nothing the first run saved was lost or half written by the failed writes.
  [ "$(digest_of "$HOME_DIR/.local/share")" = "$before" ] || fail "the data folder changed under the fault"
  [ "$(sha256sum <"$HOME_DIR/visibleRoomsets.json")" = "$config_before" ] ||
    [ "${fault%% *}" = EROFS ] || fail "the kiosk's configuration changed on a full disk"
  rm -f "$CONTROL"
}

case "$ROW" in
  corrupt_cache)
    for _ in $(seq 1 200); do echo "this is not a database, only a damaged cache file"; done >"$DATA/boxes.sqlite3"
    kiosk_run run
    expect_saved_grid
    expect_file "$DATA/boxes.sqlite3.corrupt"
    expect_logged "was corrupt"
    ;;
  truncated_cache)
    python3 - "$DATA/boxes.sqlite3" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE box_rooms (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID")
db.executemany("INSERT INTO box_rooms VALUES (?, ?)",
               [("room-%04d" % i, json.dumps({"label": "Chambre %d" % i, "notes": "x" * 200})) for i in range(400)])
db.commit()
db.close()
PY
    size=$(stat -c %s "$DATA/boxes.sqlite3")
    truncate -s $((size / 3 / 4096 * 4096)) "$DATA/boxes.sqlite3"
    kiosk_run run
    expect_saved_grid
    expect_file "$DATA/boxes.sqlite3.corrupt"
    ;;
  truncated_preferences)
    printf '{"current_language":"fr","isLoggedIn":tr' >"$DATA/shared_preferences.json"
    chmod 600 "$DATA/shared_preferences.json"
    kiosk_run run
    expect_saved_grid
    expect_file "$DATA/shared_preferences.json.corrupt"
    expect_logged "the preferences file '$DATA/shared_preferences.json' (40 bytes) is not a JSON object"
    python3 -c 'import json, sys; assert isinstance(json.load(open(sys.argv[1])), dict)' \
      "$DATA/shared_preferences.json" 2>/dev/null || fail "the preferences written after the repair do not read back"
    ;;
  secret_foreign_owner)
    if [ "$(id -u)" != 0 ]; then
      echo "machine_faults[$ROW]: skipped: only root can give a file to another user"
      exit 77
    fi
    plant_secret
    chown 65534:65534 "$SECRET"
    kiosk_run run
    expect_saved_grid
    expect_secret_refused
    ;;
  secret_writable)
    plant_secret
    chmod 666 "$SECRET"
    kiosk_run run
    expect_saved_grid
    expect_secret_refused
    ;;
  secret_readable)
    plant_secret
    cp "$SECRET" "$WORK/planted-secret"
    chmod 644 "$SECRET"
    kiosk_run run
    expect_saved_grid
    [ -e "$SECRET.corrupt" ] && fail "a secret that only others could read was refused"
    cmp -s "$SECRET" "$WORK/planted-secret" || fail "the installation secret was replaced"
    [ "$(mode_of "$SECRET")" = 600 ] || fail "the installation secret was left with mode $(mode_of "$SECRET")"
    ;;
  read_only_data)
    fault_while_running "EROFS $DATA"
    ;;
  full_disk)
    fault_while_running "ENOSPC $HOME_DIR"
    ;;
  *)
    echo "machine_faults: no row \"$ROW\"" >&2
    exit 2
    ;;
esac
echo "machine_faults[$ROW]: passed"
