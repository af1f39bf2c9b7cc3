# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the per-user installer, silent. It
# installs into the user's own programs folder, with a Start-menu entry and an entry in Apps &
# features, and no start at log-in unless asked; the program installed there starts and writes
# its ptt.ini beside itself. An install over a running copy is refused. The silent uninstall
# takes everything back but ptt.ini (and so the folder), unless asked to take that too.
# Needs BRELVIA_INSTALLER (the installer the build made).
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

if [[ ! -f ${BRELVIA_INSTALLER:-} ]]; then
    echo "no installer at '${BRELVIA_INSTALLER:-}': makensis (Debian's nsis) was not found at" \
        "configure time (scripts/install-win32-deps.sh installs it)"
    exit 77
fi
cp "$BRELVIA_INSTALLER" "$dir/setup.exe"

# The prefix's folders, as Windows names them and as this machine does.
win_var() { wine_t 30 cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { wine_t 30 winepath -u "$1" | tr -d '\r'; }
win_folder="$(win_var LOCALAPPDATA)\\Programs\\BRELVIA"
folder=$(unix_path "$win_folder")
link=$(unix_path "$(win_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\BRELVIA.lnk")
echo "install folder: $win_folder ($folder)"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\BRELVIA'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# A value's data as `reg query` prints it ("    NAME    REG_SZ    DATA"); empty when missing.
reg_value() {
    wine_t 30 reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v v="$2" '$1 == v { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
lacks_value() { [[ -z $(reg_value "$1" "$2") ]]; }
installed() { [[ -f $folder/BRELVIA.exe && -f $folder/uninstall.exe && -f $link ]]; }
setup() { wine_t 120 'C:\brelvia\setup.exe' "$@"; }
# The uninstaller runs a copy of itself from the temporary folder and returns at once: its work
# is seen done when the files are gone.
uninstall() { wine_t 120 "$win_folder\\uninstall.exe" "$@"; }
uninstalled() { [[ ! -e $folder/BRELVIA.exe && ! -e $folder/uninstall.exe && ! -e $link ]]; }

check "a silent install ends with status 0" setup /S
check "the program, its uninstaller and the Start-menu entry are there" installed
check "Apps & features lists it" test "$(reg_value "$uninstall_key" DisplayName)" == BRELVIA
check "with its uninstaller" \
    test "$(reg_value "$uninstall_key" UninstallString)" == "\"$win_folder\\uninstall.exe\""
check "and its silent one" \
    test "$(reg_value "$uninstall_key" QuietUninstallString)" == "\"$win_folder\\uninstall.exe\" /S"
check "no start at log-in unless asked" lacks_value "$run_key" BRELVIA

# The installed program starts, and its close writes ptt.ini beside it: the folder is the user's.
wine_t 120 "$win_folder\\BRELVIA.exe" &
program=$!
check "the installed program starts" dismiss_startup_box
check "its window shows" window_shown
refused() {
    local status=0
    setup /S || status=$?
    echo "the install over the running copy: status $status"
    ((status == 2))
}
check "an install while it runs is refused" refused
wintool close "$caption"
check "its close ends it" exited_zero
check "its ptt.ini is beside it" grep -q 'CommPort=' "$folder/ptt.ini"
settings=$(cat "$folder/ptt.ini")

check "installed again, silently, with the start at log-in" setup /S /AUTOSTART
check "the start at log-in is there" \
    test "$(reg_value "$run_key" BRELVIA)" == "\"$win_folder\\BRELVIA.exe\""
check "ptt.ini is left as it was" test "$(cat "$folder/ptt.ini")" == "$settings"

check "a silent uninstall ends with status 0" uninstall /S
check "the program, the uninstaller and the Start-menu entry go" until_ok 60 uninstalled
check "Apps & features no longer lists it" lacks_value "$uninstall_key" DisplayName
check "the start at log-in goes" lacks_value "$run_key" BRELVIA
check "ptt.ini stays, as it was" test "$(cat "$folder/ptt.ini")" == "$settings"

check "installed once more" setup /S
check "an uninstall asked to remove the settings" uninstall /S /REMOVESETTINGS
check "leaves nothing of the folder" until_ok 60 test ! -e "$folder"
finish
