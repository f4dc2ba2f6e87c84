#!/usr/bin/env bash
# Runs the real-Avahi test program in a private network and mount namespace: loopback with multicast, a
# private system bus, an Avahi daemon on lo only, and two published hosts (a sensor and a printer).
# Exits 77 (skipped) when no namespace can be made or a tool is missing.
set -u
bin="$1"

if [ "${TEVRA_AVAHI_NS:-}" != 1 ]; then
  for tool in unshare ip dbus-daemon dbus-send avahi-daemon avahi-publish; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed"
      exit 77
    fi
  done
  if ! unshare --net --mount true 2>/dev/null; then
    echo "SKIPPED: no private network namespace can be made here (needs root)"
    exit 77
  fi
  TEVRA_AVAHI_NS=1 exec unshare --net --mount "$0" "$@"
fi

dir="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  umount /run/avahi-daemon 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

ip link set lo up
ip link set lo multicast on
# The daemon's pid file and socket, away from the machine's own.
if ! mkdir -p /run/avahi-daemon || ! mount -t tmpfs tmpfs /run/avahi-daemon; then
  echo "SKIPPED: no private runtime folder for the daemon"
  exit 77
fi

cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus"

cat >"$dir/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
CONF

# Bounded waits on replies: the bus, then the daemon's name on it.
for _ in $(seq 200); do
  dbus-send --system --dest=org.freedesktop.DBus --print-reply / org.freedesktop.DBus.GetId >/dev/null 2>&1 && break
  sleep 0.05
done
avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$dir/avahi.conf" >"$dir/avahi.log" 2>&1 &
avahi_pid=$!
pids+=($avahi_pid)
for _ in $(seq 400); do
  dbus-send --system --dest=org.freedesktop.Avahi --print-reply / org.freedesktop.Avahi.Server.GetState \
    2>/dev/null | grep -q "int32 2" && break
  sleep 0.05
done

avahi-publish -a -R ORBPER-AAA1-BBB2-CCC3.local 127.0.0.1 >/dev/null 2>&1 &
pids+=($!)
avahi-publish -s -H ORBPER-AAA1-BBB2-CCC3.local sensor-a _ulvi-sensor._tcp 8080 >/dev/null 2>&1 &
pids+=($!)
avahi-publish -a -R HP-LaserJet-400.local 127.0.0.2 >/dev/null 2>&1 &
pids+=($!)
avahi-publish -s -H HP-LaserJet-400.local printer _http._tcp 631 >/dev/null 2>&1 &
pids+=($!)

TEVRA_AVAHI_PID="$avahi_pid" "$bin"
rc=$?
[ $rc -ne 0 ] && sed 's/^/avahi-daemon: /' "$dir/avahi.log"
exit $rc
