#!/usr/bin/env bash
# Proves that the README's commands work on a machine that has nothing installed by hand: builds a
# pristine Debian 12 root (debootstrap, minbase), puts a clean clone of this repository's HEAD into
# it and runs a command there, by default the README's test command. Fails when that command fails.
#
# usage: scripts/test-pristine.sh [COMMAND...]
#   COMMAND runs in the clone's folder inside the root (default: scripts/test.sh).
# environment:
#   PRISTINE_ROOT   where to build the root (default: a new folder under /var/tmp, removed after)
#   PRISTINE_KEEP=1 keep the root afterwards
#   PRISTINE_FILES  files (space-separated paths) copied into the clone's folder before COMMAND
# Needs root (debootstrap, chroot and mounts). Everything mounted lives in a private mount
# namespace and goes away with it.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

if [ "$(id -u)" -ne 0 ]; then
    echo "test-pristine: needs root (debootstrap, chroot, mounts)" >&2
    exit 1
fi

if [ "${PRISTINE_INSIDE:-}" != 1 ]; then
    if ! command -v debootstrap >/dev/null; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends debootstrap
    fi
    PRISTINE_INSIDE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

# The root reaches the same Debian mirror as this machine: the first deb URI of its sources.
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)[[:space:]]*$/\1/p' \
    /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb[[:space:]]\+\([^[:space:]]*\/debian\)[[:space:]].*/\1/p' \
    /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || { echo "test-pristine: no Debian mirror in this machine's apt sources" >&2; exit 1; }

root=${PRISTINE_ROOT:-}
if [ -z "$root" ]; then
    root=$(mktemp -d /var/tmp/brelvia-pristine.XXXXXX)
    # A mount still busy at the end (a process of the command that is still going away) is
    # detached lazily; the cleanup's own failure must not replace the command's status.
    [ "${PRISTINE_KEEP:-}" = 1 ] || trap 'umount -R "$root" 2>/dev/null || umount -R -l "$root" 2>/dev/null || true; rm -rf --one-file-system "$root" || true' EXIT
fi

# mktemp makes the folder private; as the root's "/" it must be open to every user, as on any
# machine, or tests that drop to another user cannot reach anything.
chmod 0755 "$root"

start=$(date +%s)
if [ ! -x "$root/bin/bash" ]; then
    echo "test-pristine: debootstrap bookworm (minbase) into $root"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
        tail -n 20 "$root.debootstrap.log" >&2
        exit 1
    }
    rm -f "$root.debootstrap.log"
fi
echo "test-pristine: root ready after $(($(date +%s) - start)) s"

# The machine's apt sources and network settings, nothing else of the host.
rm -f "$root"/etc/apt/sources.list
cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
for conf in /etc/apt/apt.conf.d/*; do
    [ -e "$root/etc/apt/apt.conf.d/${conf##*/}" ] || cp "$conf" "$root/etc/apt/apt.conf.d/"
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

# A clean clone of HEAD, as CI takes it.
rm -rf "$root/src"
git clone -q --no-hardlinks "$repo" "$root/src"
for f in ${PRISTINE_FILES:-}; do
    cp "$f" "$root/src/"
done

# The root is a mount point of its own: the tests make private mount namespaces inside it.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/run"

[ $# -gt 0 ] || set -- scripts/test.sh
status=0
chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 CI=true TERM=dumb \
    /bin/bash -c 'cd /src && "$@"' pristine "$@" </dev/null || status=$?
echo "test-pristine: '$*' ended with $status after $(($(date +%s) - start)) s"
exit $status
