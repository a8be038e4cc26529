#!/usr/bin/env bash
# The installer's desktop entries and the uninstaller, from a package made by scripts/package:
# the entries in the menu group and on the desktop, the program they start, the handler of
# encrypted files, the second install that finds the first, and uninstalls started as the
# menu entry starts them or from a terminal in the home folder.
#
#   setup_items_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR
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

ENTRY=Data-Zelvane.desktop
UNINSTALL_ENTRY=Uninstall-Data-Zelvane.desktop
HANDLER=Quenor.DataZelvane.v1.desktop

# Everything of the run lives below its own home; the install goes to its data folder.
installed_run() {
    e2e_setup "$1"
    private_tmp
    read_boxes
    make_package
    INST="$XDG_DATA_HOME/Zelvane"
    GROUP="$XDG_DATA_HOME/applications/Zelvane"
    DESKTOP="$HOME/Desktop"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    [ -x "$INST/zelvane" ] || fail "nothing installed in $INST"
}

# The boxes of a whole uninstall: both confirmations and the closing report.
UNINSTALL_BOXES="Confirm Uninstall:|Confirm Deleting of Data:|Info:"

canaries() {
    mkdir -p "$XDG_DATA_HOME/Sibling"
    for f in "$HOME/canary.txt" "$DESKTOP/canary.txt" "$XDG_DATA_HOME/Sibling/canary.txt"; do
        echo "keep me" >"$f"
    done
}

canaries_kept() {
    for f in "$HOME/canary.txt" "$DESKTOP/canary.txt" "$XDG_DATA_HOME/Sibling/canary.txt"; do
        [ "$(cat "$f" 2>/dev/null)" = "keep me" ] || fail "$f was touched"
    done
}

# The user's own files in the home folder and one level below, with their checksums; the
# install's folders and the desktop entries are the uninstall's to remove.
home_files() {
    (cd "$HOME" && find . -maxdepth 2 \( -path ./.local -o -path ./.config -o -path ./Desktop \) -prune -o -type f -print0 |
        sort -z | xargs -0 md5sum)
}

# QUESTION: the first question, noted before the uninstall.
confirmations_asked() {
    box_said "Confirm Uninstall:" "$QUESTION"
    box_said "Confirm Deleting of Data:" "Are you sure you want to delete all your Data Zelvane data?"
}

case $SCENARIO in
entries)
    installed_run items_entries
    for where in "$GROUP" "$DESKTOP"; do
        for e in $ENTRY $UNINSTALL_ENTRY; do
            [ -f "$where/$e" ] || fail "no $e in $where"
            desktop-file-validate "$where/$e" >>"$E2E_RUN/validate.out" 2>&1 ||
                fail "$where/$e is not valid: $(cat "$E2E_RUN/validate.out")"
        done
    done
    [ -x "$DESKTOP/$ENTRY" ] || fail "the desktop entry cannot be started by a file manager"
    box_said "Setup has completed successfully." 'The file: ZV-Full.run (which you downloaded), has\nbeen put in the folder where Data Zelvane is installed.\nA copy will be saved to your backup the first time\nyou do a backup.\n\nTo start Data Zelvane:\nGo to your desktop and double-click the Data Zelvane icon.'
    # Encrypted files open in the installed program.
    mime=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$XDG_DATA_HOME"/mime/packages/*.xml | head -1)
    [ -n "$mime" ] || fail "no MIME type for encrypted files"
    gio mime "$mime" >"$E2E_RUN/gio.out" 2>&1
    grep -q "^Default application for .*: $HANDLER\$" "$E2E_RUN/gio.out" || fail "default application: $(cat "$E2E_RUN/gio.out")"
    # They show the program's icon, under the name desktops look up for their type.
    for size in 16 48 256; do
        icon="$XDG_DATA_HOME/icons/hicolor/${size}x$size/mimetypes/${mime//\//-}.png"
        cmp -s "$icon" "$INST/zelvane-$size.png" || fail "no icon of encrypted files at $icon"
    done
    handler=$(python3 "$ENTRY_EXEC" "$XDG_DATA_HOME/applications/$HANDLER" Exec | head -1)
    [ "$handler" = "$INST/zelvane" ] || fail "encrypted files open with $handler"
    # The menu entry starts the installed program, which asks for its master password.
    start_entry "$GROUP/$ENTRY"
    w=$(wait_window "User Authorization:" 60) || fail "the entry started no program: $(cat "$E2E_RUN/entry.out")"
    pid=$(xdotool getwindowpid "$w")
    E2E_PIDS+=("$pid")
    [ "$(readlink "/proc/$pid/exe")" = "$INST/zelvane" ] || fail "the entry started $(readlink "/proc/$pid/exe")"
    [ "$(readlink "/proc/$pid/cwd")" = "$INST" ] || fail "the program runs in $(readlink "/proc/$pid/cwd")"
    ;;
second_install)
    installed_run items_second
    rm "$INST/Help/contents.htm"
    # With another data folder the default folder would be another; the entry names the first.
    export XDG_DATA_HOME="$E2E_RUN/data2"
    mkdir -p "$XDG_DATA_HOME"
    # Installing over the first install reads the history it made, and today reports an
    # invalid date in its first record ("Info:"), which is answered.
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX|Info:"
    [ ! -e "$XDG_DATA_HOME/Zelvane" ] || fail "the second install did not find the first"
    [ -f "$INST/Help/contents.htm" ] || fail "the second install did not go into $INST"
    ;;
uninstall)
    installed_run items_uninstall
    type_icons() { compgen -G "$XDG_DATA_HOME/icons/hicolor/*/mimetypes/application-x-zve.png"; }
    type_icons >/dev/null || fail "the install put no icon of encrypted files into the theme"
    canaries
    QUESTION=$(first_question "$INST")
    : >"$BOX_LOG"
    start_entry "$GROUP/$UNINSTALL_ENTRY"
    answer_uninstall "$UNINSTALL_BOXES"
    case $COPY_EXE in "$TMPDIR"/zelvane-uninstall-*/uninstall) ;; *) fail "the boxes came from $COPY_EXE" ;; esac
    confirmations_asked
    box_said "Info:" "All program components have been deleted."
    [ ! -e "$INST" ] || fail "the install folder stays: $(ls -A "$INST")"
    [ ! -e "$GROUP" ] || fail "the menu group stays"
    for e in $ENTRY $UNINSTALL_ENTRY; do [ ! -e "$DESKTOP/$e" ] || fail "$e stays on the desktop"; done
    [ ! -e "$XDG_DATA_HOME/applications/$HANDLER" ] || fail "the handler of encrypted files stays"
    ! grep -qs "$HANDLER" "$XDG_CONFIG_HOME/mimeapps.list" || fail "mimeapps.list still names the handler"
    ls "$XDG_DATA_HOME"/mime/packages/*.xml >/dev/null 2>&1 || fail "the MIME type was removed"
    ! type_icons >/dev/null || fail "the icon of encrypted files stays: $(type_icons)"
    # The install made the icon theme's folders in this home: none of them is left.
    [ ! -e "$XDG_DATA_HOME/icons" ] || fail "folders of the icon theme stay: $(cd "$XDG_DATA_HOME" && find icons)"
    [ ! -e "${XDG_STATE_HOME:-$HOME/.local/state}/zelvane" ] ||
        fail "the program's state folder stays: $(find "${XDG_STATE_HOME:-$HOME/.local/state}/zelvane")"
    canaries_kept
    ;;
notes)
    installed_run items_notes
    canaries
    echo "my notes" >"$INST/notes.txt"
    QUESTION=$(first_question "$INST")
    : >"$BOX_LOG"
    start_entry "$GROUP/$UNINSTALL_ENTRY"
    # The question about the kept file comes in the program's own box, which today also
    # reports that it has no drawing context to size its buttons ("Debug:"): answered, so
    # that the rest of the uninstall is still checked.
    answer_uninstall "$UNINSTALL_BOXES|Data File Found:|Debug:"
    confirmations_asked
    box_said "Data File Found:" 'File: notes.txt\nmay contain data so it will not be deleted\n\n      Continue uninstalling?'
    box_said "Info:" "The folder\n   $INST\nhas been kept: it holds files that may contain data."
    box_said "Info:" "All program components have been deleted."
    [ "$(ls -A "$INST")" = notes.txt ] || fail "the install folder holds: $(ls -A "$INST")"
    [ "$(cat "$INST/notes.txt")" = "my notes" ] || fail "notes.txt was changed"
    [ ! -e "$GROUP" ] || fail "the menu group stays"
    canaries_kept
    ;;
home_settings)
    installed_run items_home_settings
    canaries
    # A copy of the settings file among the user's own files in the home folder.
    cp "$INST/Zelvane.phf" "$HOME/"
    echo "photo" >"$HOME/holiday.jpg"
    echo "archive" >"$HOME/old.tar.gz"
    echo "secret" >"$HOME/letter.zve"
    mkdir "$HOME/my.photos"
    echo "photo" >"$HOME/my.photos/one.jpg"
    before=$(home_files)
    : >"$BOX_LOG"
    (cd "$HOME" && exec "$INST/uninstall") >>"$E2E_RUN/setup.out" 2>&1 &
    E2E_PIDS+=("$!")
    answer_uninstall "$UNINSTALL_BOXES"
    after=$(home_files)
    [ "$before" = "$after" ] || fail "the home folder changed: $(diff <(echo "$before") <(echo "$after"))"
    [ ! -e "$INST" ] || fail "the program folder was not uninstalled: $(ls -A "$INST")"
    box_said "Info:" "All program components have been deleted."
    canaries_kept
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
