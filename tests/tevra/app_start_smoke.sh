#!/usr/bin/env bash
# The whole program against the demonstration server under Xvfb (scripts/run on what is built): the order of
# what it shows. A desktop: the splash, then "/login"; with the demonstration link, the login it makes, then
# "/home". A kiosk (marker in the run's home): the splash, the kiosk authentication, then "/kiosk".
#   app_start_smoke.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR="$1"
BUILD_DIR="$2"
# Each run lasts until its last expected line appears (at most RUN_SECONDS): a sanitized or loaded build is slow.
export RUN_NO_BUILD=1 RUN_SECONDS="${RUN_SECONDS:-90}" BUILD_DIR ENABLE_SMART_PRINT=true
unset DISPLAY WAYLAND_DISPLAY

# Succeeds when each pattern is found on a later line than the one before it.
in_order() {
  local log="$1"
  shift
  local from=0 line
  for pattern in "$@"; do
    line=$(tail -n +"$((from + 1))" "$log" | grep -n -F -m1 -- "$pattern" | cut -d: -f1 || true)
    if [ -z "$line" ]; then
      echo "app_start_smoke: \"$pattern\" not found after line $from of $log" >&2
      return 1
    fi
    from=$((from + line))
  done
}

desktop="$BUILD_DIR/app-start-desktop.log"
RUN_UNTIL="[REDIRECT] /login" "$SOURCE_DIR/scripts/run" >"$desktop" 2>&1
in_order "$desktop" "About to run MyApp" "[deeplink] MyApp: Command line args handled" "[REDIRECT] /login"
if grep -q -F "Login Reaction: Logged in" "$desktop"; then
  echo "app_start_smoke: the desktop navigated as if somebody had logged in" >&2
  exit 1
fi

demo="$BUILD_DIR/app-start-demo.log"
TEVRA_DEEPLINK="tevra://demo?email=infirmier@tilleuls.demo.example&password=demo-pass-27&autoLogin=true&redirect=home" \
  RUN_UNTIL="[REDIRECT] /home" "$SOURCE_DIR/scripts/run" >"$demo" 2>&1
in_order "$demo" "About to run MyApp" "Login Reaction: State changed. isLoggedIn: true" \
  "Pending navigation found" "[REDIRECT] /home"

kiosk="$BUILD_DIR/app-start-kiosk.log"
RUN_UNTIL="KioskPage: showing" "$SOURCE_DIR/scripts/run" --kiosk >"$kiosk" 2>&1
in_order "$kiosk" "MyApp: Affichage du splash screen" "MyApp: Performing Kiosk Auth Check..." \
  "isLoggedIn: false, isKioskLoggedIn: true" "Ensuring navigation to /kiosk" "[REDIRECT] /kiosk"
# The live grid: the kiosk account's rooms, synced from the server, in their care units.
if ! grep -q -E "KioskPage: showing [1-9][0-9]* rooms in [1-9][0-9]* care units" "$kiosk"; then
  echo "app_start_smoke: the kiosk grid showed no rooms" >&2
  exit 1
fi
test -s "$BUILD_DIR/screenshots/run-kiosk.png"

# A kiosk whose account is still the maker's: the home screen asks for an administrator's login instead.
unconfigured="$BUILD_DIR/app-start-kiosk-unconfigured.log"
DEMO_KIOSK_ORGANIZATION=karvo RUN_UNTIL="HomeScreen: showing the kiosk set-up login" \
  "$SOURCE_DIR/scripts/run" --kiosk >"$unconfigured" 2>&1
in_order "$unconfigured" "MyApp: Performing Kiosk Auth Check..." "[REDIRECT] /kiosk" \
  "HomeScreen: showing the kiosk set-up login"
if grep -q -F "KioskPage: showing" "$unconfigured"; then
  echo "app_start_smoke: an unconfigured kiosk showed the grid" >&2
  exit 1
fi
echo "app_start_smoke: desktop, demonstration login, kiosk and unconfigured kiosk start-ups in order"
