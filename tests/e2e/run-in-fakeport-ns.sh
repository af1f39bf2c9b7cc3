#!/bin/sh
# Runs a command in a private mount namespace whose /sys/class/tty and /dev hold only a fake
# serial port (a bind-mounted pty slave) and the few device nodes a desktop program needs.
# No real serial device is reachable from inside, so nothing the command does can touch one.
#
# usage: run-in-fakeport-ns.sh STAGE_DIR -- COMMAND [ARG...]
# environment:
#   FAKEPORT_PTY      path of the pty slave to show as /dev/$FAKEPORT_NODE (required)
#   FAKEPORT_NODE     name of that node, default ttyBRV0
#   FAKEPORT_NODES    more fake ports (further USB adapters), "name:pty" separated by spaces:
#                     each pty slave shown as /dev/name; default none
#   FAKEPORT_TTYS     sysfs entries to list, "name[:type]" separated by spaces, default
#                     "ttyBRV0"; an entry with :0 gets a type file reading 0 (a phantom UART)
#   FAKEPORT_SYSFS    "list" (default), "empty" (an empty /sys/class/tty) or "missing"
#   FAKEPORT_PRELOAD  libraries to preload into COMMAND only (separated by colons)
#   FAKEPORT_INPUT    a folder to show as /dev/input (the input devices' stand-ins); without
#                     it there is no /dev/input
#   FAKEPORT_BYID     udev's stable names to show in /dev/serial/by-id, "link:tty" separated by
#                     spaces (each link leads to ../../tty, as udev makes them); default none
#   FAKEPORT_HIDRAW   hidraw nodes to show, "name:vendor:product" separated by spaces (hex ids,
#                     as in "hidraw0:0d8c:013c"): each gets a /sys/class/hidraw entry whose
#                     device's uevent names the ids, and a /dev node that is /dev/null underneath
#                     (the preloaded fakehidraw library answers for it); default none. No real
#                     hidraw node is reachable either way.
#   FAKEPORT_DEVLOG   a Unix datagram socket to show as /dev/log, where the system log's entries
#                     go; without it there is no /dev/log
#   FAKEPORT_RESOLV   a file to show as /etc/resolv.conf (the name servers COMMAND asks), where
#                     the machine has one; default the machine's own
# The namespace lives exactly as long as COMMAND: the script execs it as the last step.
set -eu

if [ "${FAKEPORT_INSIDE:-}" != 1 ]; then
    FAKEPORT_INSIDE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

stage=$1
shift
[ "${1:-}" = "--" ] && shift
: "${FAKEPORT_PTY:?FAKEPORT_PTY must name the pty slave}"
ttys=${FAKEPORT_TTYS:-ttyBRV0}
sysfs=${FAKEPORT_SYSFS:-list}

# Keep the original /dev reachable for the bind mounts below.
mkdir -p "$stage/orig-dev" "$stage/devices"
mount --rbind /dev "$stage/orig-dev"

if [ "$sysfs" = missing ]; then
    # /sys/class with every class as before except tty (one mount per class, so only here).
    mkdir -p "$stage/orig-class"
    mount --rbind /sys/class "$stage/orig-class"
    mount -t tmpfs -o mode=0755 brelvia-class /sys/class
    for entry in "$stage"/orig-class/*; do
        name=${entry##*/}
        [ "$name" = tty ] && continue
        mkdir "/sys/class/$name"
        mount --rbind "$entry" "/sys/class/$name"
    done
    umount -l "$stage/orig-class"
else
    mount -t tmpfs -o mode=0755 brelvia-tty /sys/class/tty
    if [ "$sysfs" = list ]; then
        for entry in $ttys; do
            name=${entry%%:*}
            mkdir "/sys/class/tty/$name"
            mkdir -p "$stage/devices/$name"
            ln -s "$stage/devices/$name" "/sys/class/tty/$name/device"
            case $entry in *:*) echo "${entry#*:}" >"/sys/class/tty/$name/type" ;; esac
        done
    fi
fi

# /sys/class/hidraw: only the fake interfaces' entries.
if [ -d /sys/class/hidraw ]; then
    mount -t tmpfs -o mode=0755 brelvia-hidraw /sys/class/hidraw
    for entry in ${FAKEPORT_HIDRAW:-}; do
        name=${entry%%:*}
        ids=${entry#*:}
        mkdir "/sys/class/hidraw/$name"
        mkdir -p "$stage/devices/$name"
        printf 'DRIVER=hid-generic\nHID_ID=0003:0000%s:0000%s\nHID_NAME=USB Audio Device\n' \
            "$(echo "${ids%%:*}" | tr a-f A-F)" "$(echo "${ids#*:}" | tr a-f A-F)" \
            >"$stage/devices/$name/uevent"
        ln -s "$stage/devices/$name" "/sys/class/hidraw/$name/device"
    done
fi

# /dev: a handful of harmless nodes and the fake port; no real serial device.
mount -t tmpfs -o mode=0755 brelvia-dev /dev
for node in null zero full random urandom tty ptmx; do
    [ -e "$stage/orig-dev/$node" ] || continue
    touch "/dev/$node"
    mount --bind "$stage/orig-dev/$node" "/dev/$node"
done
for dir in pts shm mqueue; do
    [ -d "$stage/orig-dev/$dir" ] || continue
    mkdir "/dev/$dir"
    mount --rbind "$stage/orig-dev/$dir" "/dev/$dir"
done
ln -s /proc/self/fd /dev/fd
ln -s /proc/self/fd/0 /dev/stdin
ln -s /proc/self/fd/1 /dev/stdout
ln -s /proc/self/fd/2 /dev/stderr
if [ -n "${FAKEPORT_INPUT:-}" ]; then
    mkdir /dev/input
    mount --bind "$FAKEPORT_INPUT" /dev/input
fi
node=${FAKEPORT_NODE:-ttyBRV0}
for entry in "$node:$FAKEPORT_PTY" ${FAKEPORT_NODES:-}; do
    touch "/dev/${entry%%:*}"
    mount --bind "${entry#*:}" "/dev/${entry%%:*}"
done
for entry in ${FAKEPORT_HIDRAW:-}; do
    touch "/dev/${entry%%:*}"
    mount --bind "$stage/orig-dev/null" "/dev/${entry%%:*}"
done
if [ -n "${FAKEPORT_DEVLOG:-}" ]; then
    touch /dev/log
    mount --bind "$FAKEPORT_DEVLOG" /dev/log
fi
if [ -n "${FAKEPORT_RESOLV:-}" ] && [ -e /etc/resolv.conf ]; then
    mount --bind "$FAKEPORT_RESOLV" /etc/resolv.conf
fi
for entry in ${FAKEPORT_BYID:-}; do
    mkdir -p /dev/serial/by-id
    ln -s "../../${entry#*:}" "/dev/serial/by-id/${entry%%:*}"
done
umount -l "$stage/orig-dev"

if [ -n "${FAKEPORT_PRELOAD:-}" ]; then
    export LD_PRELOAD="$FAKEPORT_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
fi
unset FAKEPORT_INSIDE
exec "$@"
