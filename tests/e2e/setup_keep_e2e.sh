#!/usr/bin/env bash
# An uninstall among the user's own files, from a package made by scripts/package: the
# program installed, started from its menu entry and used to encrypt a file, then four files
# of the user's put into the install folder.
#
#   kept      the uninstall names all four in one question, removes the rest and keeps
#             them, unchanged, in their folder; no problem report, nothing left in $TMPDIR
#   declined  the same question answered No: every installed file stays as it was
#
#   setup_keep_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR
#                                     (through run_display.sh --session-bus)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SOURCE_DIR=$5
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/setup_lib.sh"

PASSWORD="Tq7Lm2Xw9Kp4Zr8Vb5Nj" # 20 characters: taken without the strength test
SECRET='Zq7#mK2p!Xw9'
MINE=(notes.txt report.odt photo.jpg copy.zve)
# The boxes an uninstall among the user's files shows; a problem report ("Debug:") is none.
UNINSTALL_BOXES="Confirm Uninstall:|Confirm Deleting of Data:|Data File Found:|Info:"

# The installed program's first start from its menu entry, up to a file encrypted with a
# secret key; then the program is ended, as the uninstall needs.
encrypt_with_installed() {
    local w result_box box
    start_entry "$GROUP/Data-Zelvane.desktop"
    w=$(wait_window "User Authorization:" 30) || fail "the entry started no program"
    log_in "$w"
    w=$(wait_other_window "User Authorization:" "$w" 10) || fail "no confirmation asked"
    log_in "$w"
    WARNING=""
    if WARNING=$(wait_shown "Info:" "" 5 2>/dev/null); then press "$WARNING" Return; else WARNING=""; fi
    MAIN=$(wait_window "The Data Zelvane" 20) || fail "no main window"
    first_run_settings "Ada Lovelace" "$WARNING"
    printf 'a letter\n' >"$E2E_RUN/files/letter.txt"
    pick_from_main encrypt "$E2E_RUN/files/letter.txt"
    type_into "$DIALOG" "$SECRET"
    xdotool key Return
    result_box=$(wait_shown "Info:" "$WARNING" 20) || fail "no result box"
    click_ok "$result_box"
    box=$(wait_shown "Info:" "$result_box" 10) || fail "no lost-key box"
    click_ok "$box"
    ENCRYPTED="$E2E_RUN/files/letter_txt.zve"
    try_until 5 test -f "$ENCRYPTED" || fail "nothing was encrypted: $(ls "$E2E_RUN/files")"
    local pid
    pid=$(xdotool getwindowpid "$MAIN") || fail "no process for the main window"
    kill "$pid"
    try_until 10 program_gone "$pid" || fail "the program did not end"
}

# Every file below the install folder with its checksum, the user's four left out.
installed_files() {
    (cd "$INST" && find . -type f ! -name notes.txt ! -name report.odt ! -name photo.jpg ! -name copy.zve -print0 |
        sort -z | xargs -0 md5sum)
}

program_gone() { ! kill -0 "$1" 2>/dev/null; }

e2e_setup "keep_$SCENARIO"
user_home "$E2E_RUN/home"
private_tmp
read_boxes
make_package
INST="$XDG_DATA_HOME/Zelvane"
GROUP="$XDG_DATA_HOME/applications/Zelvane"
install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
[ -x "$INST/zelvane" ] || fail "nothing installed in $INST"
for f in zelvane.png quenor.jpg; do [ -f "$INST/$f" ] || fail "no $f installed"; done
encrypt_with_installed
echo "my notes" >"$INST/notes.txt"
echo "a report" >"$INST/report.odt"
printf '\377\330\377photo' >"$INST/photo.jpg"
cp "$ENCRYPTED" "$INST/copy.zve"
mkdir -p "$E2E_RUN/mine"
for f in "${MINE[@]}"; do cp "$INST/$f" "$E2E_RUN/mine/"; done
before=$(installed_files)
: >"$BOX_LOG"
start_entry "$GROUP/Uninstall-Data-Zelvane.desktop"
case $SCENARIO in
kept) answer_uninstall "$UNINSTALL_BOXES" Return ;;
declined) answer_uninstall "$UNINSTALL_BOXES" Escape ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
box_said "Data File Found:" 'Files:\n   copy.zve\n   notes.txt\n   photo.jpg\n   report.odt\nmay contain data so they will not be deleted\n\n      Continue uninstalling?'
for f in "${MINE[@]}"; do cmp -s "$INST/$f" "$E2E_RUN/mine/$f" || fail "$f was changed or removed"; done
tmp_empty
case $SCENARIO in
kept)
    [ "$(cd "$INST" && ls -A | sort | tr '\n' ' ')" = "copy.zve notes.txt photo.jpg report.odt " ] ||
        fail "the install folder holds: $(ls -A "$INST")"
    box_said "Info:" "The folder\n   $INST\nhas been kept: it holds files that may contain data."
    box_said "Info:" "All program components have been deleted."
    [ ! -e "$GROUP" ] || fail "the menu entries stay"
    ;;
declined)
    [ "$(installed_files)" = "$before" ] || fail "installed files changed: $(diff <(echo "$before") <(installed_files))"
    [ -f "$GROUP/Data-Zelvane.desktop" ] || fail "the menu entry went"
    [ -f "$HOME/Desktop/Data-Zelvane.desktop" ] || fail "the desktop entry went"
    ;;
esac
pass
