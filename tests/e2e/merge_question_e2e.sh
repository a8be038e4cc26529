#!/usr/bin/env bash
# What the questions before a decrypt say of what is there, read from the accessibility bus as
# a screen reader reads them, with the files before and after:
#
#   merge_question_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE   (through run_display.sh --session-bus)
#
#   changed  a folder of 21 files decrypted back into itself after the user rewrote 14 of them
#            (one a second after the encrypt) and made one read-only: the "Already Exists:"
#            question names every one of the 15 before it counts the others; No writes nothing
#   link     a single file decrypted where a link of the user's now stands, to a file in the
#            same folder (the dialog's labels, hidden ones too, read as they are true): the
#            question says it is a link and to what; Yes puts the content into
#            that file and leaves the link; a link out of the folder is refused in a
#            "Decrypt Error:" box, and nothing changes

SCENARIO=$1
shift
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "$1" 2>/dev/null); }

# The shown box titled TITLE other than OLD, its text in TEXT as the bus gives it, a picture
# named SHOT; BOX is its window.
read_box() {
    BOX=$(wait_shown "$1" "$2" 60) || fail "no box \"$1\""
    try_until 60 box_text "$1" || fail "the box \"$1\" is not on the accessibility bus"
    screenshot "$BOX" "$3"
    echo "told: $TEXT"
}

# Every entry below FOLDER with its type, mode, link target and, for a file, its checksum.
state() {
    (cd "$1" && find . -mindepth 1 -printf '%p %y %m %l\n' | sort && find . -type f -exec md5sum {} + | sort -k 2)
}

/usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
    fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
[ -x "$PROBE" ] || fail "this run needs the container probe as its last argument"

case $SCENARIO in
changed)
    e2e_setup merge_changed
    letters="$E2E_RUN/files/Letters"
    mkdir -p "$letters"
    for i in $(seq -w 1 21); do printf 'letter %s\n' "$i" >"$letters/letter$i.txt"; done
    # Stored at a whole second two seconds ago, so that a change a second later is the next one.
    stamp=$(($(date +%s) - 2))
    touch -d "@$stamp" "$letters"/*.txt
    "$PROBE" encrypt "$letters" "$SECRET" >/dev/null 2>&1
    encrypted="$E2E_RUN/files/Letters.zve"
    [ -f "$encrypted" ] || fail "no container of the folder"
    for i in $(seq -w 8 21); do printf 'rewritten %s\n' "$i" >"$letters/letter$i.txt"; done
    touch -d "@$((stamp + 1))" "$letters/letter08.txt"
    chmod 0444 "$letters/letter01.txt"
    before=$(state "$letters")
    first_start_to_main
    pick_from_main decrypt "$encrypted" "Decrypt A Folder:"
    type_into "$DIALOG" "$SECRET"
    xdotool key Return
    read_box "Already Exists:" "" merge-question-changed
    for i in $(seq -w 8 21); do
        case $TEXT in *"letter$i.txt   (newer in the folder)"*) ;; *) fail "letter$i.txt is not named newer" ;; esac
    done
    case $TEXT in *"letter01.txt   (read-only)"*) ;; *) fail "the read-only letter01.txt is not named" ;; esac
    case $TEXT in
        *"... and 6 more, none of them newer in the folder, read-only or a link\n\nDo you want to replace these files?") ;;
        *) fail "the unchanged ones are not counted as such" ;;
    esac
    [ "$(state "$letters")" = "$before" ] || fail "something was written before the answer"
    answer_no "$BOX" "Decrypt A Folder:" "state $letters" "$before"
    [ -f "$encrypted" ] || fail "No took the container"
    ;;
link)
    e2e_setup merge_link
    folder="$E2E_RUN/files/notes"
    mkdir -p "$folder"
    chmod 0700 "$folder"
    printf 'the secret note\n' >"$folder/note.txt"
    "$PROBE" encrypt "$folder/note.txt" "$SECRET" >/dev/null 2>&1
    encrypted="$folder/note_txt.zve"
    [ -f "$encrypted" ] || fail "no container of the note"
    rm "$folder/note.txt"
    printf 'the old draft\n' >"$folder/draft.txt"
    printf 'not in the folder\n' >"$E2E_RUN/files/outside.txt"
    ln -s draft.txt "$folder/note.txt"
    before=$(state "$E2E_RUN/files")
    first_start_to_main
    pick_from_main decrypt "$encrypted"
    dialog=$DIALOG
    # What a screen reader reads of the dialog, its hidden label too, is true.
    try_until 60 box_text "Decrypt A File:" || fail "the dialog is not on the accessibility bus"
    case $TEXT in *"*"*) fail "the dialog reads out a placeholder: $TEXT" ;; esac
    type_into "$dialog" "$SECRET"
    xdotool key Return
    read_box "File Exists:" "" merge-question-link
    [ "$TEXT" = "The file: $folder/note.txt\nis a link to:\n   $folder/draft.txt\n\nDo you want to over-write the file it links to?\nThe link itself stays as it is." ] ||
        fail "the question does not say it is a link: $TEXT"
    [ "$(state "$E2E_RUN/files")" = "$before" ] || fail "something was written before the answer"
    press "$BOX" alt+y
    info=$(wait_shown "Info:" "$WARNING" 60) || fail "no result box after Yes"
    click_ok "$info"
    wait_gone "Decrypt A File:" 60 "the dialog stayed open"
    [ "$(readlink "$folder/note.txt")" = draft.txt ] || fail "the link changed or went"
    [ "$(cat "$folder/draft.txt")" = "the secret note" ] || fail "the file the link leads to did not get the content"
    [ "$(stat -c %a "$folder/draft.txt")" = 600 ] || fail "the decrypted file is not yours alone"
    [ "$(cat "$E2E_RUN/files/outside.txt")" = "not in the folder" ] || fail "the file outside changed"

    # Encrypted again, and the link made to lead out of its folder: refused, nothing changed.
    "$PROBE" encrypt "$folder/draft.txt" "$SECRET" >/dev/null 2>&1
    [ -f "$folder/draft_txt.zve" ] || fail "no container of the draft"
    rm "$folder/draft.txt"
    ln -s ../outside.txt "$folder/draft.txt"
    before=$(state "$E2E_RUN/files")
    pick_from_main decrypt "$folder/draft_txt.zve"
    type_into "$DIALOG" "$SECRET"
    xdotool key Return
    read_box "Decrypt Error:" "" merge-link-refused
    case $TEXT in
        "Cannot decrypt over the file:\n   $folder/draft.txt\nIt is a link to:\n   $E2E_RUN/files/outside.txt\nwhich lies outside its folder.\nNothing was changed.") ;;
        *) fail "the refusal does not say why: $TEXT" ;;
    esac
    press "$BOX" Return
    try_until 60 window_gone_id "$BOX" || fail "the box stayed after Return"
    [ "$(state "$E2E_RUN/files")" = "$before" ] || fail "the refusal changed something"
    ;;
*) fail "no scenario \"$SCENARIO\"" ;;
esac
pass
