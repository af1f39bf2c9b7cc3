#!/usr/bin/env bash
# Runs inside a pristine Debian 12 root (scripts/test-package.sh): installs the package with apt,
# as a user would, and runs the program. The display and the tools that look at it are the test's
# own additions, installed after the package's own start checks.
# usage: scripts/pristine-package-check.sh PACKAGE.deb
set -euo pipefail
deb=$1
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "./$deb" >/dev/null
echo "pristine: installed $(dpkg-query -W -f='${Package} ${Version}' brelvia)"

brelvia --version
brelvia --help | head -n 1
status=0
brelvia --no-such-option 2>/dev/null || status=$?
[ "$status" = 2 ] || { echo "pristine: an unknown option ended with $status, not 2" >&2; exit 1; }
for f in /usr/libexec/brelvia/brelvia-guard /usr/share/applications/org.zorbune.brelvia.desktop \
    /usr/share/metainfo/org.zorbune.brelvia.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.zorbune.brelvia.svg; do
    [ -f "$f" ] || { echo "pristine: $f is missing" >&2; exit 1; }
done

apt-get install -y -qq --no-install-recommends xvfb xdotool >/dev/null
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
# Nothing of the test outlives it: the root's mounts are taken down right after.
cleanup() {
    [ -z "${app:-}" ] || kill -9 "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$work/displayfd" ] && break
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$work/displayfd")
export DISPLAY
export XDG_RUNTIME_DIR=$work/runtime HOME=$work

# No sound server here: the program reports that in a box, then opens its window all the same.
brelvia 2>"$work/stderr" &
app=$!
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
timeout 60 xdotool search --sync --onlyvisible --name '^Brelvia$' >/dev/null ||
    { echo "pristine: no start-up report"; cat "$work/stderr"; exit 1; }
echo "pristine: the start-up report shows (no sound server)"
# Confirmed with Return until the window shows (a box that has only just mapped may not take
# the focus yet).
for _ in $(seq 60); do
    [ -n "$(visible '^BRELVIA v1\.5 - by ZORBUNE -$')" ] && break
    box=$(visible '^Brelvia$')
    [ -z "$box" ] || xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    sleep 1
done
[ -n "$(visible '^BRELVIA v1\.5 - by ZORBUNE -$')" ] ||
    { echo "pristine: no window"; cat "$work/stderr"; exit 1; }
echo "pristine: the window shows"
timeout 30 brelvia || { echo "pristine: a second start did not end with 0" >&2; exit 1; }
kill -0 "$app" || { echo "pristine: the first copy is gone" >&2; exit 1; }
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || { echo "pristine: SIGTERM ended the program with $status" >&2; exit 1; }
echo "pristine: the package installs and runs"
