#!/usr/bin/env bash
# Installs a built tree into a staging folder (DESTDIR, prefix /usr as the package has it) and
# checks what lands there: the program and its release guard, the desktop file, the icons and
# the AppStream metainfo, the last two as desktop-file-validate and appstreamcli want them.
# usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
id=org.zorbune.brelvia
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr

[ -x "$root/bin/brelvia" ] || fail "the program is not in bin"
"$root/bin/brelvia" --version | grep -q '^brelvia ' || fail "the installed program has no --version"
guard=$root/libexec/brelvia/brelvia-guard
[ -x "$guard" ] || fail "the release guard is not in libexec/brelvia"
# Told goodbye with nothing keyed, it ends at once with status 0.
if [ -x "$guard" ]; then
    echo BYE | timeout 10 "$guard" || fail "the installed release guard did not end at a goodbye"
fi

desktop=$root/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop file"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -q '^Categories=.*HamRadio;' "$desktop" || fail "the desktop file has no HamRadio category"
grep -q '^Exec=brelvia$' "$desktop" || fail "the desktop file does not start brelvia"

metainfo=$root/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
# --no-net: the screenshot's address is not fetched; --pedantic makes every hint count too.
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
grep -q '<caption>' "$metainfo" || fail "the screenshot has no caption"

icons=$root/share/icons/hicolor
[ -f "$icons/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    # The PNG header's width and height (big-endian, bytes 16..23).
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done
[ -f "$root/share/doc/brelvia/copyright" ] || fail "no copyright file"

# Nothing outside /usr.
extra=$(cd "$stage" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$extra" ] || fail "installed outside /usr: $extra"

if ((failures)); then
    echo "$failures failed; installed files:"
    (cd "$stage" && find . -type f | sort)
    exit 1
fi
echo "install: all in place"
