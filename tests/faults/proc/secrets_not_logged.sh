#!/usr/bin/env bash
# Known secrets never reach a log or a file in clear: the whole program as a kiosk under Xvfb against the
# demonstration server, every log switch on, with known values planted where the kiosk receives them: the
# accounts' password (which kiosk discovery hands out), the JWT signatures and event-stream tokens the server
# hands out (demo_server --plant-secrets), and a deep link's token and password (TEVRA_DEEPLINK). After the session
# reached its grid and opened its streams, the program output, the launcher's log and every file under the home
# but the encrypted store are searched for each value, as it is, in Base64 (standard and URL-safe, at any
# alignment) and URL-encoded; any hit fails, with its file and line.
#   secrets_not_logged.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR="$1"
BUILD_DIR="$(realpath "$2")"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tevra-secrets.XXXXXX")"
cleanup() { if [ "${KEEP:-0}" = 1 ]; then echo "secrets_not_logged: kept $WORK"; else rm -rf "$WORK"; fi; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY

# The planted values (stems: the server follows each with a fresh random part).
PASSWORD='Pl4nted/Kiosk+Pass=7731'
JWT_SIGNATURE='PlantedJwtSig9d41'
STREAM_TOKEN='PlantedStreamTok58e2'
LINK_TOKEN='PlantedLinkTok3a7c'
LINK_PASSWORD='Pl4nted-Link-Pass-6620'
printf '{"jwt_signature": "%s", "stream_token": "%s"}\n' "$JWT_SIGNATURE" "$STREAM_TOKEN" >"$WORK/planted.json"

# Every log switch of the program.
for category in SP SSE ALERT USER API SYNCER USE_CASE CACHE UI DEBUG MEMORY PERF; do export "ENABLE_LOG_$category=true"; done
export ENABLE_SMART_PRINT=true TEVRA_BT_TRACE_CONTENT=true

export RUN_NO_BUILD=1 BUILD_DIR RUN_HOME="$WORK/home" RUN_LOGS="$WORK/run" RUN_SECONDS="${BOUND_SECONDS:-90}"
export RUN_SERVER_ARGS="--password $PASSWORD --plant-secrets $WORK/planted.json"
export TEVRA_DEEPLINK="tevra://reset-password?token=$LINK_TOKEN&email=infirmier@tilleuls.demo.example&password=$LINK_PASSWORD"
# The grid, then the kiosk's event stream open on the server (its token used) before the search: a slow
# (sanitized, loaded) run may open it well after the grid shows.
STREAM_OPENED="for _ in \$(seq 1 300); do grep -q -F 'stream opened for' '$WORK/run/server.log' 2>/dev/null && exit 0; sleep 0.2; done"
RUN_UNTIL="KioskPage: showing" RUN_THEN="$STREAM_OPENED" RUN_THEN_UNTIL="[SSE]" RUN_THEN_SECONDS=15 \
  "$SOURCE_DIR/scripts/run" --kiosk >"$WORK/run.log" 2>&1 || true

fail() {
  echo "secrets_not_logged: $*" >&2
  exit 1
}
grep -q -F "run: tevra was running at the end" "$WORK/run.log" || fail "the program did not live; see $WORK/run.log"
grep -q -E "KioskPage: showing [1-9][0-9]* rooms" "$WORK/run.log" || fail "the kiosk never showed its grid"
# The planted values were handed out and used: discovery with the password, logins, streams opened with tokens.
grep -q -F "stream opened for" "$WORK/run/server.log" || fail "no event stream was opened with a planted token"

files=("$WORK/run/output.log" "$WORK/run.log")
[ -f /tmp/tevra_debug.log ] && files+=(/tmp/tevra_debug.log)
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$WORK/home" -type f ! -path "*/secure_storage/*" -print0)

# Fails (status 1) on any planted value in the files given, printing each hit.
search() {
  python3 - "$PASSWORD" "$JWT_SIGNATURE" "$STREAM_TOKEN" "$LINK_TOKEN" "$LINK_PASSWORD" -- "$@" <<'PY'
import base64, sys, urllib.parse
args = sys.argv[1:]
cut = args.index("--")
values, files = args[:cut], args[cut + 1:]

def forms(value):
    raw = value.encode()
    out = {"as it is": raw, "URL-encoded": urllib.parse.quote(value, safe="").encode(),
           "form-encoded": urllib.parse.quote_plus(value).encode()}
    # Inside a longer Base64 text the value may start at any of three byte offsets: keep the characters that
    # depend on the value's bytes alone.
    for offset in range(3):
        encoded = base64.b64encode(b"\0" * offset + raw)
        start = 4 if offset else 0
        whole = (offset + len(raw)) // 3 * 4
        part = encoded[start:whole]
        if len(part) >= 8:
            out["Base64 (offset %d)" % offset] = part
            out["Base64url (offset %d)" % offset] = part.replace(b"+", b"-").replace(b"/", b"_")
    return out

hits = 0
for value in values:
    for name, needle in forms(value).items():
        for path in files:
            try:
                data = open(path, "rb").read()
            except OSError:
                continue
            for number, line in enumerate(data.split(b"\n"), 1):
                if needle in line:
                    hits += 1
                    shown = line.decode("utf-8", "replace").replace(value, "<planted>")[:200]
                    print("secrets_not_logged: planted value %r (%s) in %s:%d: %s" % (value, name, path, number, shown),
                          file=sys.stderr)
sys.exit(1 if hits else 0)
PY
}

# The search itself finds every value in every form it looks for: a control file holds them inside longer texts.
python3 - "$WORK/control.txt" "$PASSWORD" "$JWT_SIGNATURE" "$STREAM_TOKEN" "$LINK_TOKEN" "$LINK_PASSWORD" <<'PY'
import base64, sys, urllib.parse
with open(sys.argv[1], "w") as out:
    for value in sys.argv[2:]:
        out.write("Authorization: Bearer eyJ.x." + value + "0f3a\n")
        out.write("url=https://h/p?p=" + urllib.parse.quote(value, safe="") + "\n")
        for offset in range(3):
            out.write("blob " + base64.b64encode(b"k" * offset + value.encode() + b"tail").decode() + "\n")
            out.write("blob " + base64.urlsafe_b64encode(b"k" * offset + value.encode() + b"tail").decode() + "\n")
PY
control_lines=$(search "$WORK/control.txt" 2>&1 | grep -o -E "control\.txt:[0-9]+" | sort -u | wc -l || true)
[ "$control_lines" = "$(wc -l <"$WORK/control.txt")" ] ||
  fail "the search found planted values on $control_lines of the $(wc -l <"$WORK/control.txt") lines of its control file"
search "${files[@]}"
echo "secrets_not_logged: no planted value in ${#files[@]} files"
