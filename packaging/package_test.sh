#!/bin/sh
# The Debian package: built, its fields checked, and installed for real (as
# root). The systemd user unit is not started under systemd (a test machine
# has no user session): its text is checked, and its ExecStart is run by
# hand from its WorkingDirectory, as are the desktop entries' commands, to
# see the installed display read the installed configuration and connect to
# a simulator on 127.0.0.1. The package is removed again afterwards.
# Usage: package_test.sh BUILD_DIR    (exit 77: skipped)
set -eu
build=$1
cd "$build"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf package
cpack >/dev/null
deb=$(ls package/kettlebay_*_*.deb)

depends=$(dpkg-deb --field "$deb" Depends)
for runtime in libgtk-3-0 libwebkit2gtk-4.1-0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good; do
  echo "$depends" | grep -q "$runtime" || fail "Depends lacks $runtime: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/kettlebay/config.json ||
  fail "the station configuration is not a conffile"

files=$(dpkg-deb -c "$deb" | awk '{print $6 $7 $8}')
for path in ./usr/bin/kettlebay ./usr/bin/kettlebay-station ./usr/bin/kettlebay-simulator \
    ./usr/share/icons/hicolor/512x512/apps/org.kettlebay.Display.png \
    ./usr/share/applications/org.kettlebay.Display.desktop \
    ./etc/xdg/autostart/org.kettlebay.Display.desktop \
    ./usr/lib/systemd/user/kettlebay.service ./etc/kettlebay/config.json \
    ./usr/share/kettlebay/kettlebay-alerts.yml \
    ./var/lib/kettlebay/host/ "./var/lib/kettlebay/src/config.json->/etc/kettlebay/config.json"; do
  echo "$files" | grep -qxF "$path" || fail "the package lacks $path"
done

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped the real install: it needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' kettlebay 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped the real install: kettlebay is installed on this machine already"
  exit 77
fi

scratch=$(mktemp -d)
simulator=""
display=""
cleanup() {
  [ -n "$display" ] && kill "$display" 2>/dev/null
  [ -n "$simulator" ] && kill "$simulator" 2>/dev/null
  wait 2>/dev/null
  dpkg --purge kettlebay >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

dpkg -i "$deb" >/dev/null
# The installed alert rules are Prometheus' own, and fire and clear as their
# tests say.
promtool check rules /usr/share/kettlebay/kettlebay-alerts.yml >/dev/null ||
  fail "promtool does not take the installed alert rules"
cp "$(dirname "$0")/kettlebay-alerts.test.yml" "$scratch/" &&
  cp /usr/share/kettlebay/kettlebay-alerts.yml "$scratch/" &&
  (cd "$scratch" && promtool test rules kettlebay-alerts.test.yml >/dev/null) ||
  fail "the installed alert rules fail their tests"
[ "$(identify -format '%wx%h' /usr/share/icons/hicolor/512x512/apps/org.kettlebay.Display.png)" = 512x512 ] ||
  fail "the icon is not 512x512"

# The installed station fills its screen with the flow board in the clear
# look, where a clone's src/config.json keeps the fixed window.
grep -q '"Screen": "fill"' /etc/kettlebay/config.json && grep -q '"Layout": "flow"' /etc/kettlebay/config.json &&
  grep -q '"Look": "clear"' /etc/kettlebay/config.json ||
  fail "the installed configuration is not the station's: $(cat /etc/kettlebay/config.json)"

# The administrator points the station at its server; an upgrade keeps that.
port=$((20000 + $$ % 20000))
sed -i "s/\"ServerWSPort\": *\"[0-9]*\"/\"ServerWSPort\": \"$port\"/" /etc/kettlebay/config.json
dpkg -i --force-confold "$deb" >/dev/null
grep -q "\"$port\"" /etc/kettlebay/config.json || fail "the upgrade replaced the configuration"

# Every way of starting the display starts it in the station folder, under
# the supervision script.
unit=/usr/lib/systemd/user/kettlebay.service
folder=$(sed -n 's/^WorkingDirectory=//p' $unit)
command=$(sed -n 's/^ExecStart=//p' $unit)
grep -qx "Restart=on-failure" $unit || fail "the unit does not restart on failure"
# The display tells systemd it is ready and alive; systemd takes the unit.
for line in Type=notify NotifyAccess=all WatchdogSec=20; do
  grep -qx "$line" $unit || fail "the unit lacks $line"
done
systemd-analyze verify $unit || fail "systemd-analyze does not take the unit"
[ "$command" = /usr/bin/kettlebay-station ] || fail "the unit runs $command, not the supervision"
for entry in /usr/share/applications/org.kettlebay.Display.desktop \
             /etc/xdg/autostart/org.kettlebay.Display.desktop; do
  grep -qx "Path=$folder" "$entry" || fail "$entry does not start in $folder"
  grep -qx "Exec=$command" "$entry" || fail "$entry does not run $command"
done
[ "$(cat "$folder/../src/config.json")" = "$(cat /etc/kettlebay/config.json)" ] ||
  fail "the station folder does not lead to the configuration"

/usr/bin/kettlebay-simulator --port "$port" --rate 0 >"$scratch/simulator.log" 2>&1 &
simulator=$!
connected() { grep -c "station 1: display connected (type kvs)" "$scratch/simulator.log" || true; }
wait_connected() {
  for _ in $(seq 200); do
    [ "$(connected)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the installed display did not connect ($1): $(cat "$scratch/simulator.log" "$scratch/display.log")"
}
# As the autostart entry starts it.
(cd "$folder" && exec $command) >"$scratch/display.log" 2>&1 &
display=$!
wait_connected 1
echo "installed display connected to the simulator on port $port"

# A crash of the display: the supervision brings it back.
host=$(pgrep -P "$display" -x kettlebay) || fail "no display under the supervision"
started=$(date +%s.%N)
kill -9 "$host"
wait_connected 2
echo "killed display back and connected after $(awk "BEGIN {print $(date +%s.%N) - $started}") s"
# Stopping the supervision (as a logout does) ends the display with it.
host=$(pgrep -P "$display" -x kettlebay) || fail "no display under the supervision"
kill "$display"
wait "$display" 2>/dev/null || true
display=""
sleep 0.5
kill -0 "$host" 2>/dev/null && fail "the display outlived its supervision"
exit 0
