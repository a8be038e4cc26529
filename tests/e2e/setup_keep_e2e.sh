#!/usr/bin/env bash
# An uninstall among the user's own files, from a package made by scripts/package: the
# program installed, started from its menu entry and used to encrypt a file, then files of
# the user's put into the install folder or beside it.
#
#   kept       four files in the install folder: the uninstall names all four in one
#              question, removes the rest and keeps them, unchanged, in their folder; no
#              problem report, nothing left in $TMPDIR
#   declined   the same question answered No: every installed file stays as it was
#   elsewhere  the uninstaller started from a terminal open in a folder of the user's that
#              holds copies of the keys and the settings, notes and a help folder of its
#              own: the first question names the install folders only, nothing of that
#              folder goes, and the whole installation does
#   again      the package installed again over the used installation: its key pair stays
#              and no other is made
#   many       more files of the user's than a screen can show, in the install folder and
#              its OldVersion and Help folders: the question names them under their folders,
#              cuts the longest list with its count and says the whole count; No, its
#              default, keeps everything
#   inner      files of the user's in the install's Help and OldVersion folders: they are
#              named in the one question and kept with their folders; the help pages and
#              the backup's copies go
#
#   setup_keep_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR
#                                     (through run_display.sh --session-bus)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SOURCE_DIR=$5
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
# shellcheck source=setup_lib.sh
. "$(dirname "$0")/setup_lib.sh"

MINE=(notes.txt report.odt photo.jpg copy.zve)
# The boxes an uninstall among the user's files shows; a problem report ("Debug:") is none.
UNINSTALL_BOXES="Confirm Uninstall:|Confirm Deleting of Data:|Data File Found:|Info:"

# Every file below the install folder with its checksum, the user's four left out.
installed_files() {
    (cd "$INST" && find . -type f ! -name notes.txt ! -name report.odt ! -name photo.jpg ! -name copy.zve -print0 |
        sort -z | xargs -0 md5sum)
}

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
encrypt_with_installed "$GROUP"
# The files below a folder with their checksums.
files_of() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum); }

case $SCENARIO in
kept | declined)
    echo "my notes" >"$INST/notes.txt"
    echo "a report" >"$INST/report.odt"
    printf '\377\330\377photo' >"$INST/photo.jpg"
    cp "$ENCRYPTED" "$INST/copy.zve"
    mkdir -p "$E2E_RUN/mine"
    for f in "${MINE[@]}"; do cp "$INST/$f" "$E2E_RUN/mine/"; done
    before=$(installed_files)
    : >"$BOX_LOG"
    start_entry "$GROUP/Uninstall-Data-Zelvane.desktop"
    if [ "$SCENARIO" = kept ]; then
        answer_uninstall "$UNINSTALL_BOXES" alt+y
    else
        answer_uninstall "$UNINSTALL_BOXES" Escape
    fi
    box_said "Data File Found:" "Files:\\n   $INST/\\n      copy.zve\\n      notes.txt\\n      photo.jpg\\n      report.odt\\nmay contain data so they will not be deleted\\n\\n      Continue uninstalling?"
    for f in "${MINE[@]}"; do cmp -s "$INST/$f" "$E2E_RUN/mine/$f" || fail "$f was changed or removed"; done
    tmp_empty
    if [ "$SCENARIO" = kept ]; then
        [ "$(cd "$INST" && ls -A | sort | tr '\n' ' ')" = "copy.zve notes.txt photo.jpg report.odt " ] ||
            fail "the install folder holds: $(ls -A "$INST")"
        box_said "Info:" "The folder\n   $INST\nhas been kept: it holds files that may contain data."
        box_said "Info:" "All program components have been deleted."
        [ ! -e "$GROUP" ] || fail "the menu entries stay"
    else
        [ "$(installed_files)" = "$before" ] || fail "installed files changed: $(diff <(echo "$before") <(installed_files))"
        [ -f "$GROUP/Data-Zelvane.desktop" ] || fail "the menu entry went"
        [ -f "$HOME/Desktop/Data-Zelvane.desktop" ] || fail "the desktop entry went"
    fi
    ;;
elsewhere)
    KEYS="$HOME/KeyBackup"
    mkdir -p "$KEYS/Help"
    n=0
    for f in "$INST"/*.bkey "$INST"/*_vkey.zve "$INST/Zelvane.phf"; do
        [ -f "$f" ] || continue
        cp "$f" "$KEYS/"
        n=$((n + 1))
    done
    [ "$n" -ge 3 ] || fail "the installed program made no key pair to copy: $(ls -A "$INST")"
    echo "my notes" >"$KEYS/notes.txt"
    echo "how to restore my keys" >"$KEYS/Help/howto.txt"
    before=$(files_of "$KEYS")
    question=$(first_question "$INST")
    : >"$BOX_LOG"
    SHOT_OF="Confirm Uninstall:" SHOT_NAME=uninstall-first-question
    (cd "$KEYS" && exec "$INST/uninstall") >>"$E2E_RUN/setup.out" 2>&1 &
    E2E_PIDS+=("$!")
    answer_uninstall "Confirm Uninstall:|Confirm Deleting of Data:|Info:"
    [ -n "${SHOT:-}" ] && [ -f "$SHOT" ] || fail "no screenshot of the first question"
    box_said "Confirm Uninstall:" "$question"
    box_said "Info:" "All program components have been deleted."
    after=$(files_of "$KEYS")
    [ "$before" = "$after" ] || fail "the folder it was started in changed: $(diff <(echo "$before") <(echo "$after"))"
    ! grep -qF "$KEYS" "$BOX_LOG" || fail "a box named the folder it was started in: $(cat "$BOX_LOG")"
    [ ! -e "$INST" ] || fail "the install folder stays: $(ls -A "$INST")"
    [ ! -e "$GROUP" ] || fail "the menu entries stay"
    tmp_empty
    ;;
inner)
    mkdir -p "$INST/OldVersion"
    [ -f "$INST/Help/contents.htm" ] || fail "no help page installed"
    cp "$INST/Zelvane.phf" "$INST/OldVersion/Zelvane.phf" # as an update's backup keeps it
    echo "my own help notes" >"$INST/Help/mynotes.txt"
    printf '\377\330\377photo 2' >"$INST/OldVersion/photo2.jpg"
    mkdir -p "$E2E_RUN/mine"
    cp "$INST/Help/mynotes.txt" "$INST/OldVersion/photo2.jpg" "$E2E_RUN/mine/"
    question=$(first_question "$INST")
    : >"$BOX_LOG"
    start_entry "$GROUP/Uninstall-Data-Zelvane.desktop"
    answer_uninstall "$UNINSTALL_BOXES" alt+y
    box_said "Confirm Uninstall:" "$question"
    box_said "Data File Found:" "Files:\\n   $INST/Help/\\n      mynotes.txt\\n   $INST/OldVersion/\\n      photo2.jpg\\nmay contain data so they will not be deleted\\n\\n      Continue uninstalling?"
    cmp -s "$INST/Help/mynotes.txt" "$E2E_RUN/mine/mynotes.txt" || fail "Help/mynotes.txt was changed or removed"
    cmp -s "$INST/OldVersion/photo2.jpg" "$E2E_RUN/mine/photo2.jpg" || fail "OldVersion/photo2.jpg was changed or removed"
    left=$(cd "$INST" && find . -mindepth 1 | sort | tr '\n' ' ')
    [ "$left" = "./Help ./Help/mynotes.txt ./OldVersion ./OldVersion/photo2.jpg " ] ||
        fail "the install folder holds: $left"
    box_said "Info:" "The folder\n   $INST\nhas been kept: it holds files that may contain data."
    box_said "Info:" "All program components have been deleted."
    [ ! -e "$GROUP" ] || fail "the menu entries stay"
    tmp_empty
    ;;
again)
    # The package installed over the used installation: the user's key pair stays as the
    # program's first start named it, and no other is made.
    keys_of() { (cd "$INST" && ls -- *.bkey *.vkey *_vkey.zve 2>/dev/null | sort | xargs md5sum); }
    before=$(keys_of)
    [ -n "$before" ] || fail "the installed program made no key pair: $(ls -A "$INST")"
    ! grep -q Ntru <<<"$before" || fail "the first start did not name the key pair: $before"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX|Info:"
    after=$(keys_of)
    [ "$before" = "$after" ] || fail "the key files changed: $(diff <(echo "$before") <(echo "$after"))"
    tmp_empty
    ;;
many)
    # More than a 1024-pixel screen holds (54 names in the boxes' lines, a line for each
    # folder's name and for its count aside): the program folder's list is cut with its count,
    # the others are named whole, each under its folder, and the whole count said.
    mkdir -p "$INST/OldVersion"
    for i in $(seq -w 1 60); do echo "file $i" >"$INST/file$i.txt"; done
    for i in $(seq -w 1 10); do printf '\377\330\377photo %s' "$i" >"$INST/OldVersion/photo$i.jpg"; done
    for i in 1 2; do echo "my help $i" >"$INST/Help/mine$i.txt"; done
    before=$(files_of "$INST")
    question="Files:\\n   $INST/"
    for i in $(seq -f %02g 1 42); do question="$question\\n      file$i.txt"; done
    question="$question\\n      ... and 18 more\\n   $INST/Help/\\n      mine1.txt\\n      mine2.txt\\n   $INST/OldVersion/"
    for i in $(seq -f %02g 1 10); do question="$question\\n      photo$i.jpg"; done
    question="$question\\nmay contain data so they will not be deleted (72 in all)\\n\\n      Continue uninstalling?"
    : >"$BOX_LOG"
    SHOT_OF="Data File Found:" SHOT_NAME=uninstall-data-file-found-many
    start_entry "$GROUP/Uninstall-Data-Zelvane.desktop"
    answer_uninstall "$UNINSTALL_BOXES" Return
    [ -n "${SHOT:-}" ] && [ -f "$SHOT" ] || fail "no screenshot of the question"
    box_said "Data File Found:" "$question"
    # Return took No, the default: the uninstaller tells its caller nothing was removed.
    zv_wait_exit "$ENTRY_PID" 60
    [ "$ZV_RC" = 1 ] || fail "an uninstall declined at its last question ended with $ZV_RC"
    [ "$(files_of "$INST")" = "$before" ] || fail "the installation changed after No"
    [ -f "$GROUP/Data-Zelvane.desktop" ] || fail "the menu entry went"
    tmp_empty
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
pass
