#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR as the .deb would (prefix /usr), checks the desktop entry and
# the AppStream metainfo with their validators, checks that nothing installed points into the build tree, and
# starts the installed program (under the display the test gives) to see it load its application library.
#   install_check.sh BUILD_DIR SCREENSHOT_TOOL
set -euo pipefail
BUILD_DIR="$1"
SCREENSHOT="$2"
for tool in desktop-file-validate appstreamcli readelf; do
  command -v "$tool" >/dev/null || { echo "install_check: $tool is missing (scripts/setup installs it)"; exit 77; }
done

WORK="$(mktemp -d)"
PID=""
cleanup() {
  local status=$?
  if [ -n "$PID" ]; then
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT
DEST="$WORK/root"
DESTDIR="$DEST" cmake --install "$BUILD_DIR" --prefix /usr >"$WORK/install.log"
USR="$DEST/usr"
ID=com.karvo.tevra

fail() { echo "install_check: $*" >&2; exit 1; }

desktop-file-validate "$USR/share/applications/$ID.desktop"
grep -qx 'MimeType=x-scheme-handler/tevra;' "$USR/share/applications/$ID.desktop" || fail "no tevra: link handler"
appstreamcli validate --no-net "$USR/share/metainfo/$ID.metainfo.xml"

[ -L "$USR/bin/tevra" ] || fail "bin/tevra is not a link"
[ "$(readlink -f "$USR/bin/tevra")" = "$(readlink -f "$USR/lib/tevra/tevra")" ] || fail "bin/tevra points elsewhere"
UNIT="$USR/lib/systemd/user/tevra-kiosk.service"
for f in lib/tevra/lib/libtevra_app.so share/tevra/packages/ulvi_common/assets/lang/en.json \
         share/tevra/assets/css/tevra.css share/tevra/assets/sounds/fall.mp3 \
         share/icons/hicolor/scalable/apps/$ID.svg share/icons/hicolor/48x48/apps/$ID.png \
         lib/systemd/user/tevra-kiosk.service share/doc/tevra/copyright; do
  [ -f "$USR/$f" ] || fail "missing $f"
done
# The bundle finds its assets next to itself, through relative links into share/.
for d in assets packages; do
  [ -L "$USR/lib/tevra/$d" ] || fail "lib/tevra/$d is not a link"
  [ "$(readlink -f "$USR/lib/tevra/$d")" = "$(readlink -f "$USR/share/tevra/$d")" ] || fail "lib/tevra/$d points elsewhere"
done
[ -f "$USR/lib/tevra/assets/lang/en.json" ] || fail "the bundle does not reach its texts"
if [ -n "$(find "$USR/lib" -name '*.css' -o -name '*.json' -o -name '*.mp3' -o -name '*.svg' | grep -v '/lib/tevra/\(assets\|packages\)' || true)" ]; then
  fail "assets under lib/"
fi
if command -v gzip >/dev/null; then
  for f in share/man/man1/tevra.1.gz share/doc/tevra/changelog.Debian.gz; do
    gzip -t "$USR/$f" 2>/dev/null || fail "missing or broken $f"
  done
fi
grep -qx 'ExecStart=/usr/bin/tevra' "$UNIT" || fail "the kiosk unit names another program"
# A server-requested restart exits non-zero (75): the unit must restart on failure, not only on a crash signal.
grep -qx 'Restart=on-failure' "$UNIT" || fail "the kiosk unit does not restart the program"
# Installing enables nothing: the unit is only where systemd finds it.
[ ! -e "$USR/lib/systemd/user/graphical-session.target.wants" ] || fail "the package enables the kiosk unit"
# The program answers --help and --version without a display.
version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$USR/bin/tevra" --version)" || fail "tevra --version failed"
[ "$version" = "tevra $(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$USR/share/metainfo/$ID.metainfo.xml")" ] ||
  fail "tevra --version says '$version', the metainfo another version"
if [ -n "$(find "$USR" -perm /6000 -type f)" ]; then fail "a setuid or setgid file is installed"; fi

# No run path or text may lead back into the build tree.
BUILD_REAL="$(readlink -f "$BUILD_DIR")"
# Each listing is read whole before it is searched: under pipefail, grep -q leaving at its first match gave
# readelf a broken pipe, and the pipeline failed though the line was there.
for elf in "$USR/lib/tevra/tevra" "$USR/lib/tevra/lib/libtevra_app.so"; do
  dynamic="$(readelf -d "$elf")"
  if grep -E 'R(UN)?PATH' <<<"$dynamic" | grep -qF "$BUILD_REAL"; then fail "$elf has a run path into the build tree"; fi
done
dynamic="$(readelf -d "$USR/lib/tevra/tevra")"
grep -q 'RUNPATH.*\$ORIGIN/lib' <<<"$dynamic" || fail "the program does not find lib/ next to itself"

# The installed program, from its link, with a home of its own: the engine reports a library it cannot load
# before the plug-ins are registered.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
OUT="$WORK/out.log"
HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_DATA_HOME="$HOME_DIR/.local/share" \
  XDG_CACHE_HOME="$HOME_DIR/.cache" NO_AT_BRIDGE=1 "$USR/bin/tevra" >"$OUT" 2>&1 &
PID=$!
for _ in $(seq 1 1200); do
  grep -q 'register_plugins() completed' "$OUT" && break
  kill -0 "$PID" 2>/dev/null || { cat "$OUT" >&2; fail "the installed program ended early"; }
  sleep 0.1
done
grep -q 'register_plugins() completed' "$OUT" || { cat "$OUT" >&2; fail "the installed program did not start"; }
if grep -q 'The application library' "$OUT"; then cat "$OUT" >&2; fail "the application library was not loaded"; fi

ARTIFACTS="${TEVRA_ARTIFACTS_DIR:-$BUILD_DIR/artifacts}/install"
mkdir -p "$ARTIFACTS"
"$SCREENSHOT" "$ARTIFACTS/installed.png" || true
echo "install_check: installed tree checked; screenshot in $ARTIFACTS/installed.png"
