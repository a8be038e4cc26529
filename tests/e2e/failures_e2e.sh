#!/usr/bin/env bash
# Ordinary failures of the real program, each told by its own cause in one plain box that
# lies on the screen and is read whole (from the accessibility bus):
#
#   failures_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE   (through run_display.sh --session-bus)
#
#   erase_read_only  "Securely Erase the Original" of a read-only file: one plain box names
#                    the file and the system's reason; no debugging report
#   full_disk        a file encrypted, and a container decrypted, onto a disk of 2 MB that
#                    cannot hold it: the room is told before anything is written, the
#                    reserve of that small disk in KB, in one box and without the key's balloon (the disk is a tmpfs the run
#                    mounts; where it may not, the scenario is skipped)
#   full_disk_folder a folder's container decrypted onto a disk of 2 MB that cannot hold its
#                    content: told before anything is written in the words and the sizes of a
#                    single file, in one box read whole (skipped where no disk may be mounted)
#   read_only_folder a container decrypted into a folder that cannot be written (on a disk
#                    mounted read-only): one box names the file and the system's reason, and
#                    the key is not blamed; a folder's container there is told of the folder
#                    chosen (skipped where no disk may be mounted)

SCENARIO=$1
shift
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

listing() { ls -A "$1"; }

box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "$1" 2>/dev/null); }

# The shown box titled TITLE other than OLD: on the screen whole, its text in TEXT, a picture
# named SHOT; BOX is its window.
read_box() {
    local title=$1 old=$2 shot=$3 X Y WIDTH HEIGHT sw sh
    BOX=$(wait_shown "$title" "$old" 60) || fail "no box \"$title\""
    try_until 60 box_text "$title" || fail "the box \"$title\" is not on the accessibility bus"
    eval "$(xdotool getwindowgeometry --shell "$BOX")"
    read -r sw sh < <(xwininfo -root | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h}')
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$sw" ] && [ $((Y + HEIGHT)) -le "$sh" ] ||
        fail "the box \"$title\" lies past the screen: ${X},${Y} ${WIDTH}x${HEIGHT} on ${sw}x${sh}"
    screenshot "$BOX" "$shot"
}


# The CONTAINER decrypted under SECRET into FOLDER, chosen with the dialog's folder picker;
# the box that follows read as read_box does (a picture named SHOT). DIALOG is the dialog,
# titled TITLE (that of a file's container unless given).
decrypt_into() {
    local container=$1 folder=$2 shot=$3 title=${4:-"Decrypt A File:"}
    pick_from_main decrypt "$container" "$title"
    pick_folder_with "$title" pBrowseFolder "Choose a folder to save to:" "$folder"
    try_until 60 text_is "$title" pToFolder "$folder" || fail "the dialog does not save to $folder"
    click_control "$title" pPassword
    type_into "$DIALOG" "$SECRET"
    xdotool key Return
    read_box "Decrypt Error:" "$warning" "$shot"
}

# The box in front is closed with Return; it came alone, with no balloon over the dialog TITLE
# (the key is not blamed), and the dialog WINDOW is pictured as SHOT.
close_box_alone() {
    press "$BOX" Return
    try_until 60 window_gone_id "$BOX" || fail "the box stayed after Return"
    balloon_shown "$1" && fail "a balloon came with the box over $1"
    screenshot "$2" "$3"
}

# A disk mounted at FOLDER with the tmpfs OPTIONS (its size, ro), unmounted however the run
# ends; the scenario is skipped where no disk may be mounted.
MOUNTED=""
mount_disk() {
    MOUNTED=$1
    mkdir -m 700 "$MOUNTED"
    if ! mount -t tmpfs -o "$2,mode=0700" zelvane-disk "$MOUNTED" 2>/dev/null; then
        echo "SKIP: no disk can be mounted here"
        exit 77
    fi
    trap '[ -z "$MOUNTED" ] || umount "$MOUNTED" 2>/dev/null; e2e_stop_all' EXIT
}

/usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
    fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
[ -x "$PROBE" ] || fail "this run needs the container probe as its last argument"

case $SCENARIO in
erase_read_only)
    e2e_setup erase_read_only
    first_start_to_main
    warning=$WARNING
    source_file="$E2E_RUN/files/kept.txt"
    printf 'read-only\n' >"$source_file"
    chmod 0444 "$source_file"
    pick_from_main encrypt "$source_file"
    dialog=$DIALOG
    click_control "Encrypt A File:" pEraseOriginal
    click_control "Encrypt A File:" pPassword
    type_into "$dialog" "$SECRET"
    xdotool key Return
    read_box "Problem:" "" erase-read-only-box
    window_shown "Debug:" && fail "a debugging report came"
    case $TEXT in
        "Cannot open file: $source_file"*) ;;
        *) fail "the box says \"$TEXT\"" ;;
    esac
    echo "told: $TEXT"
    press "$BOX" Return
    try_until 60 window_gone_id "$BOX" || fail "the box stayed after Return"
    # What follows says the original stays; never a debugging report.
    box=$(wait_shown "Info:" "$warning" 60) || fail "no box after the erase failed"
    window_shown "Debug:" && fail "a debugging report came"
    screenshot "$box" erase-read-only-after
    [ -f "$source_file" ] || fail "the read-only file went"
    ;;
full_disk)
    e2e_setup full_disk
    small="$E2E_RUN/small"
    mount_disk "$small" size=2m
    head -c 3145728 /dev/urandom >"$E2E_RUN/files/noise.bin"
    first_start_to_main
    warning=$WARNING
    # Encrypted onto the small disk: refused before the container is begun.
    pick_from_main encrypt "$E2E_RUN/files/noise.bin"
    dialog=$DIALOG
    click_control "Encrypt A File:" pToFolder
    type_into "$dialog" "$small/"
    click_control "Encrypt A File:" pPassword
    type_into "$dialog" "$SECRET"
    xdotool key Return
    read_box "Encrypt Error:" "$warning" full-disk-encrypt-box
    want="Can't encrypt this because:
  There is not enough room on the disk for:
   $small/noise_bin.zve
in the folder:
   $small
It needs 3.1 MB, but only 2 MB are free there, of which 103 KB must stay free.
Nothing of yours was changed. Make room on that disk, or choose another folder, and try again."
    [ "$TEXT" = "${want//$'\n'/\\n}" ] || fail "the box says \"$TEXT\""
    [ -z "$(listing "$small")" ] || fail "something was written: $(listing "$small")"
    close_box_alone "Encrypt A File:" "$dialog" full-disk-encrypt-dialog
    press "$dialog" Escape
    wait_gone "Encrypt A File:" 60 "the encrypt dialog stayed open"
    # A container decrypted onto it: the same words, no key's balloon.
    container=$("$PROBE" encrypt "$E2E_RUN/files/noise.bin" "$SECRET") || fail "the engine cannot encrypt the noise"
    decrypt_into "$container" "$small" full-disk-decrypt-box
    case $TEXT in
        "There is not enough room on the disk for:\n   $small/noise.bin\nin the folder:\n   $small\nIt needs "*" MB, but only 2 MB are free there"*) ;;
        *) fail "the box says \"$TEXT\"" ;;
    esac
    [ -z "$(listing "$small")" ] || fail "something was written: $(listing "$small")"
    close_box_alone "Decrypt A File:" "$DIALOG" full-disk-decrypt-dialog
    umount "$small" || fail "cannot unmount the small disk"
    ;;
full_disk_folder)
    e2e_setup full_disk_folder
    small="$E2E_RUN/small"
    mount_disk "$small" size=2m
    # Letters that pack small: the container fits anywhere, its content (5.5 MiB) does not.
    mkdir "$E2E_RUN/files/Letters"
    yes "Dear reader, the harvest came in early this year." | head -c 3145728 >"$E2E_RUN/files/Letters/summer.txt"
    yes "The roads were closed for a week in the snow." | head -c 2621440 >"$E2E_RUN/files/Letters/winter.txt"
    container=$("$PROBE" encrypt "$E2E_RUN/files/Letters" "$SECRET") || fail "the engine cannot encrypt the letters"
    rm -rf "$E2E_RUN/files/Letters"
    first_start_to_main
    warning=$WARNING
    decrypt_into "$container" "$small" full-disk-folder-box "Decrypt A Folder:"
    want="There is not enough room on the disk for:
   $small/Letters
in the folder:
   $small
It needs 5.5 MB, but only 2 MB are free there, of which 103 KB must stay free.
Nothing of yours was changed. Make room on that disk, or choose another folder, and try again."
    [ "$TEXT" = "${want//$'\n'/\\n}" ] || fail "the box says \"$TEXT\""
    [ -z "$(listing "$small")" ] || fail "something was written: $(listing "$small")"
    close_box_alone "Decrypt A Folder:" "$DIALOG" full-disk-folder-dialog
    [ -f "$container" ] || fail "the container went"
    umount "$small" || fail "cannot unmount the small disk"
    ;;
read_only_folder)
    e2e_setup read_only_folder
    shut="$E2E_RUN/shut"
    mount_disk "$shut" size=64m,ro
    printf 'a letter\n' >"$E2E_RUN/files/letter.txt"
    container=$("$PROBE" encrypt "$E2E_RUN/files/letter.txt" "$SECRET") || fail "the engine cannot encrypt the letter"
    rm -f "$E2E_RUN/files/letter.txt"
    first_start_to_main
    warning=$WARNING
    decrypt_into "$container" "$shut" read-only-folder-box
    [ "$TEXT" = "Cannot create the decrypted file:\n   $shut/letter.txt\n   Read-only file system" ] ||
        fail "the box says \"$TEXT\""
    close_box_alone "Decrypt A File:" "$DIALOG" read-only-folder-dialog
    [ -f "$container" ] || fail "the container went"
    # A folder's container there: the box names the folder chosen, never the work folder the
    # program would have made in it.
    mkdir "$E2E_RUN/files/Album"
    printf 'a photo\n' >"$E2E_RUN/files/Album/photo.txt"
    album=$("$PROBE" encrypt "$E2E_RUN/files/Album" "$SECRET") || fail "the engine cannot encrypt the album"
    rm -rf "$E2E_RUN/files/Album"
    press "$DIALOG" Escape
    wait_gone "Decrypt A File:" 60 "the dialog stayed after Escape"
    decrypt_into "$album" "$shut" read-only-folder-album-box "Decrypt A Folder:"
    [ "$TEXT" = "Cannot create the folder:\n   $shut/Album\nin the folder:\n   $shut\nRead-only file system" ] ||
        fail "the box says \"$TEXT\""
    close_box_alone "Decrypt A Folder:" "$DIALOG" read-only-folder-album-dialog
    [ -f "$album" ] || fail "the album's container went"
    umount "$shut" || fail "cannot unmount the read-only disk"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
