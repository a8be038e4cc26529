#!/usr/bin/env bash
# A secure erase on a copy-on-write disk, through the real program: a file on a Btrfs image is
# encrypted from the main window with "Securely Erase the Original" ticked. The result box,
# read from the accessibility bus, says that old copies of the original may stay on that disk;
# a second such encrypt in the same run does not say it again. The image is loop-mounted: the
# run is skipped where that is not possible (no root, no Btrfs, no loop device).
#
#   copy_on_write_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE   (through run_display.sh --session-bus)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Info:" 2>/dev/null); }

skip() {
    echo "SKIP: $1"
    exit 77
}

/usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
    fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

e2e_setup copy_on_write
[ "$(id -u)" = 0 ] || skip "mounting a disk image needs root"
command -v mkfs.btrfs >/dev/null || skip "mkfs.btrfs is not installed (scripts/setup installs it)"
grep -qw btrfs /proc/filesystems || skip "the kernel has no Btrfs"
image="$E2E_RUN/disk.img"
disk="$E2E_RUN/files/disk"
truncate -s 128M "$image"
mkfs.btrfs -q "$image" >/dev/null 2>&1 || fail "cannot make the Btrfs image"
loop=$(losetup -f --show "$image" 2>/dev/null) || skip "no loop device could be set up"
MOUNTED=""
trap '[ -z "$MOUNTED" ] || umount "$MOUNTED" 2>/dev/null; losetup -d "$loop" 2>/dev/null; e2e_stop_all' EXIT
mkdir -m 700 "$disk"
mount -t btrfs "$loop" "$disk" 2>/dev/null || skip "the Btrfs image could not be mounted"
MOUNTED=$disk
chmod 0700 "$disk"
[ "$(stat -f -c %t "$disk")" = 9123683e ] || fail "what is mounted there is no Btrfs"

first_start_to_main
warning=$WARNING
note="old copies of the original may stay on it, where a secure erase cannot reach them."
old=$warning
for name in first second; do
    printf 'the %s secret\n' "$name" >"$disk/$name.txt"
    pick_from_main encrypt "$disk/$name.txt"
    dialog=$DIALOG
    # Ticked for the first; the second takes the dialog as it comes, and is judged by what it did.
    [ "$name" = first ] && click_control "Encrypt A File:" pEraseOriginal
    click_control "Encrypt A File:" pPassword
    type_into "$dialog" "$SECRET"
    xdotool key Return
    box=$(wait_shown "Info:" "$old" 60) || fail "no result box of the $name encrypt"
    try_until 60 box_text || fail "the result box is not on the accessibility bus"
    echo "told: $TEXT"
    screenshot "$box" "copy-on-write-$name"
    case $name,$TEXT in
        first,*"$note"*) ;;
        first,*) fail "the first erase on the Btrfs disk does not say that old copies may stay" ;;
        second,*"$note"*) fail "the note came a second time in the run" ;;
        *) ;;
    esac
    [ "$name" = second ] || [ ! -e "$disk/$name.txt" ] || fail "the first original was not erased"
    click_ok "$box"
    old=$box
    # The lost-key warning of the first encryption of a run.
    if [ "$name" = first ]; then
        box=$(wait_shown "Info:" "$old" 60) || fail "no lost-key box"
        click_ok "$box"
        old=$box
    fi
    try_until 60 eval '[ -z "$(find_window "Encrypt A File:")" ]' || fail "the encrypt dialog stayed"
done
[ -f "$disk/first_txt.zve" ] && [ -f "$disk/second_txt.zve" ] || fail "the containers are not on the disk: $(ls "$disk")"
[ -e "$disk/second.txt" ] && echo "the second original was kept: its box was not ticked this time"
umount "$disk" || fail "cannot unmount the Btrfs disk"
MOUNTED=""
pass
