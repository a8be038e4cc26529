#!/usr/bin/env bash
# The installer's desktop entries and the uninstaller, from a package made by scripts/package:
# the entries in the menu group and on the desktop, the program they start, the handler of
# encrypted files, the second install that finds the first, and uninstalls started as the
# menu entry starts them or from a terminal in the home folder.
#
#   return_keeps       Return on each question of the uninstall keeps everything; it ends with 1
#   elsewhere          an install into another folder than the one the entries start asks, No
#                      changes nothing, Yes moves the desktop's entries and the opening of
#                      encrypted files, each keeping a menu group of its own; the first
#                      installation stays, and its own uninstall then names and removes only
#                      what still starts it
#   restore_elsewhere  the same for a restore from a backup into another folder, answered No
#   no_previous        an update into a folder without the program: No opens the picker to
#                      change to the folder with the previous version, which a typed path gives
#   no_desktop         an install for a user without a desktop folder: the menu only, said in
#                      the closing box, and no problem box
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
    box_said "Confirm Deleting of Data:" "$(data_question "$INST" Ntru.bkey Ntru.vkey)"
}

# The uninstall's data question for an installation in DIR whose key files are the NAMES
# after it, as box_said takes it.
data_question() {
    local text='Are you sure you want to delete all your Data Zelvane data?\n\nYour key files will be deleted with it:' f
    text="$text\\n   $1/"
    shift
    for f in "$@"; do text="$text\\n      $f"; done
    echo "$text\\n\\nFiles encrypted for these keys can then no\\nlonger be decrypted, unless you have a backup\\nof the key files."
}

# Every file below the folder with its checksum, and the menu and desktop entries.
tree_of() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum)
    cat "$GROUP"/*.desktop "$DESKTOP"/*.desktop 2>/dev/null | md5sum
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
    echo "secret" >"$HOME/letter.zve"
    zve_type() { gio info -a standard::content-type "$HOME/letter.zve" 2>/dev/null | sed -n 's/.*standard::content-type: //p'; }
    [ "$(zve_type)" = application/x-zve ] || fail "encrypted files have the type $(zve_type) after the install"
    canaries
    QUESTION=$(first_question "$INST")
    : >"$BOX_LOG"
    SHOT_OF="Confirm Deleting of Data:" SHOT_NAME=uninstall-data-question
    start_entry "$GROUP/$UNINSTALL_ENTRY"
    answer_uninstall "$UNINSTALL_BOXES"
    case $COPY_EXE in "$TMPDIR"/zelvane-uninstall-*/uninstall) ;; *) fail "the boxes came from $COPY_EXE" ;; esac
    box_said "Confirm Uninstall:" "$QUESTION"
    box_said "Confirm Deleting of Data:" "$(data_question "$INST" Ntru.bkey Ntru.vkey)"
    # The uninstaller the entry started waited for its copy, and tells the removal done.
    zv_wait_exit "$ENTRY_PID" 60
    [ "$ZV_RC" = 0 ] || fail "a whole uninstall ended with $ZV_RC"
    box_said "Info:" "All program components have been deleted."
    [ ! -e "$INST" ] || fail "the install folder stays: $(ls -A "$INST")"
    [ ! -e "$GROUP" ] || fail "the menu group stays"
    for e in $ENTRY $UNINSTALL_ENTRY; do [ ! -e "$DESKTOP/$e" ] || fail "$e stays on the desktop"; done
    [ ! -e "$XDG_DATA_HOME/applications/$HANDLER" ] || fail "the handler of encrypted files stays"
    ! grep -qs "$HANDLER" "$XDG_CONFIG_HOME/mimeapps.list" || fail "mimeapps.list still names the handler"
    # The type of encrypted files goes with the program that brought it.
    [ ! -e "$XDG_DATA_HOME/mime/packages/zelvane-zve.xml" ] || fail "the MIME package stays"
    [ ! -e "$XDG_DATA_HOME/mime/application/x-zve.xml" ] || fail "the MIME database still knows the type"
    [ "$(zve_type)" != application/x-zve ] || fail "encrypted files still have their type"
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
    box_said "Data File Found:" "File: $INST/notes.txt\\nmay contain data so it will not be deleted\\n\\n      Continue uninstalling?"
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
return_keeps)
    # Return on each question keeps everything: on the first, and, after a Yes there, on the
    # question about the data, which names the keys that would go.
    installed_run items_return_keeps
    question_shown() {
        BOX=$(xdotool search --onlyvisible --name '^Confirm (Uninstall|Deleting of Data):$' 2>/dev/null | head -1)
        [ -n "$BOX" ]
    }
    before=$(tree_of "$INST")
    for answers in "Return" "alt+y Return"; do
        : >"$BOX_LOG"
        LOGGED=""
        setup_start "$INST" uninstall
        for key in $answers; do
            try_until 60 question_shown || fail "no question of the uninstall (answers: $answers)"
            box=$BOX
            title=$(xdotool getwindowname "$box")
            log_new_box "$box" "$title"
            [ "$title" = "Confirm Deleting of Data:" ] && screenshot "$box" uninstall-data-question-default-no
            press "$box" "$key"
            try_until 60 window_gone_id "$box" || fail "the box \"$title\" stayed"
        done
        zv_wait_exit "$ZV_PID" 120
        [ "$ZV_RC" = 1 ] || fail "an uninstall declined with Return ended with $ZV_RC"
        [ "$(tree_of "$INST")" = "$before" ] || fail "something changed after \"$answers\""
    done
    box_said "Confirm Deleting of Data:" "$(data_question "$INST" Ntru.bkey Ntru.vkey)"
    tmp_empty
    ;;
elsewhere)
    # An installation in use in the data folder; the package installed again into ~/Apps.
    installed_run items_elsewhere
    before=$(cd "$INST" && find . -type f -print0 | sort -z | xargs -0 md5sum)
    NEW="$HOME/Apps/Zelvane"
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    control_text "Quenor Installer" pInstallFolder
    [ "$TEXT" = "$INST" ] || fail "the page proposes \"$TEXT\", not the installation the entries start"
    type_install_folder "$NEW"
    install_until_box "Installed Elsewhere:" setup-installed-elsewhere
    box_said "Installed Elsewhere:" "Data Zelvane is already installed in:\\n   $INST\\nIts entries on the desktop,\\nto start and to uninstall it, and the opening of\\nencrypted files (.zve) start that installation.\\n\\nInstalling into:\\n   $NEW\\nmoves them to the new installation, which gets\\nmenu entries of its own. The one in\\n   $INST\\nstays as it is, with its keys and menu entries.\\n\\nInstall there and move the entries?\\nClick 'No' to choose another folder."
    # Return takes No, the default: nothing changes and the page stays.
    press "$BOX" Return
    try_until 60 window_gone_id "$BOX" || fail "the question stayed after Return"
    wait_text "Quenor Installer" pMessage "Nothing was changed. Choose a folder, then click Install." 60
    [ ! -e "$NEW" ] || fail "No made $NEW"
    [ "$(python3 "$ENTRY_EXEC" "$DESKTOP/$ENTRY" Exec)" = "$INST/zelvane" ] || fail "No moved the desktop entry"
    screenshot "$WIZARD" setup-installed-elsewhere-no
    # Yes moves the entries; the first installation stays whole.
    install_until_box "Installed Elsewhere:" setup-installed-elsewhere-again
    press "$BOX" alt+y
    try_until 60 window_gone_id "$BOX" || fail "the question stayed after Yes"
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the install ended with $ZV_RC"
    [ -x "$NEW/zelvane" ] || fail "nothing installed in $NEW"
    # Two folders named Zelvane, two menu groups: each installation keeps its own.
    NEW_GROUP="$XDG_DATA_HOME/applications/Zelvane-2"
    for e in "$NEW_GROUP/$ENTRY" "$DESKTOP/$ENTRY"; do
        [ "$(python3 "$ENTRY_EXEC" "$e" Exec)" = "$NEW/zelvane" ] || fail "$e does not start $NEW/zelvane"
    done
    [ "$(python3 "$ENTRY_EXEC" "$GROUP/$ENTRY" Exec)" = "$INST/zelvane" ] || fail "the first group no longer starts $INST"
    handler=$(python3 "$ENTRY_EXEC" "$XDG_DATA_HOME/applications/$HANDLER" Exec | head -1)
    [ "$handler" = "$NEW/zelvane" ] || fail "encrypted files open with $handler"
    after=$(cd "$INST" && find . -type f -print0 | sort -z | xargs -0 md5sum)
    [ "$before" = "$after" ] || fail "the first installation changed: $(diff <(echo "$before") <(echo "$after"))"
    # The first installation's own uninstaller names and removes only what still starts it:
    # its menu group. The desktop's entries, the icon and the opening of encrypted files are
    # the new one's and stay.
    canaries
    home_before=$(home_files)
    : >"$BOX_LOG"
    SHOT_OF="Confirm Uninstall:" SHOT_NAME=uninstall-entries-moved
    folders="$INST/"
    for d in Help OldVersion; do [ -d "$INST/$d" ] || continue; folders="$folders\\n      $d/"; done
    start_entry "$GROUP/$UNINSTALL_ENTRY"
    answer_uninstall "$UNINSTALL_BOXES"
    box_said "Confirm Uninstall:" "Are you sure you want to completely remove\\n     Data Zelvane and all its components?\\n\\nFiles will be deleted in:\\n   $folders\\n\\nThese entries will be removed too:\\n   the menu entries and their folder:\\n      $GROUP/"
    box_said "Info:" "All program components have been deleted."
    [ ! -e "$INST" ] || fail "the first installation stays: $(ls -A "$INST")"
    [ ! -e "$GROUP" ] || fail "its menu group stays"
    for e in "$NEW_GROUP/$ENTRY" "$NEW_GROUP/$UNINSTALL_ENTRY" "$DESKTOP/$ENTRY" "$DESKTOP/$UNINSTALL_ENTRY"; do
        [ -f "$e" ] || fail "the new installation lost $e"
    done
    handler=$(python3 "$ENTRY_EXEC" "$XDG_DATA_HOME/applications/$HANDLER" Exec | head -1)
    [ "$handler" = "$NEW/zelvane" ] || fail "after the uninstall encrypted files open with $handler"
    [ -x "$NEW/zelvane" ] || fail "the new installation lost its program"
    [ "$(home_files)" = "$home_before" ] || fail "the home folder changed: $(diff <(echo "$home_before") <(home_files))"
    canaries_kept
    tmp_empty
    ;;
restore_elsewhere)
    # A backup with the package beside it, restored into another folder than the installation
    # the entries start: the question names the backup too; No changes nothing.
    installed_run items_restore_elsewhere
    mkdir "$E2E_RUN/backup"
    cp "$INST"/*.phf "$INST"/Ntru.* "$E2E_RUN/backup/"
    cp "$E2E_RUN/ZV-Full.run" "$E2E_RUN/backup/"
    before=$(tree_of "$INST")
    NEW="$HOME/Apps/Crypt"
    : >"$BOX_LOG"
    start_package "$E2E_RUN/backup/ZV-Full.run"
    turn_wizard_page
    control_text "Quenor Installer" pRestoreFolder
    [ "$TEXT" = "$E2E_RUN/backup" ] || fail "the page offers \"$TEXT\" to restore from"
    type_install_folder "$NEW"
    install_until_box "Installed Elsewhere:" setup-restore-elsewhere
    box_said "Installed Elsewhere:" "Data Zelvane is already installed in:\\n   $INST\\nIts entries on the desktop,\\nto start and to uninstall it, and the opening of\\nencrypted files (.zve) start that installation.\\n\\nInstalling into:\\n   $NEW\\nwith the backup from:\\n   $E2E_RUN/backup\\nmoves them to the new installation, which gets\\nmenu entries of its own. The one in\\n   $INST\\nstays as it is, with its keys and menu entries.\\n\\nInstall there and move the entries?\\nClick 'No' to choose another folder."
    press "$BOX" Return
    try_until 60 window_gone_id "$BOX" || fail "the question stayed after Return"
    wait_text "Quenor Installer" pMessage "Nothing was changed. Choose a folder, then click Install." 60
    press "$WIZARD" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "an install left after No ended with $ZV_RC"
    [ ! -e "$NEW" ] || fail "No made $NEW"
    [ "$(tree_of "$INST")" = "$before" ] || fail "No changed the installation or its entries"
    tmp_empty
    ;;
no_previous)
    # An update package started for a folder without the program: No changes to the folder
    # with the previous version (the picker starts where the entries say it is); the path
    # typed then is the one updated.
    installed_run items_no_previous
    "$SOURCE_DIR/scripts/package" --update --build "$ZV_BUILD_DIR" --stage "$E2E_RUN/ustage" \
        --out "$E2E_RUN/ZV-UPGRADE.run" >>"$E2E_RUN/package.out" 2>&1 || fail "no update package: $(cat "$E2E_RUN/package.out")"
    OTHER="$HOME/Other"
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-UPGRADE.run"
    turn_wizard_page
    type_install_folder "$OTHER"
    install_until_box "No Previous Version:" setup-no-previous-version
    press "$BOX" alt+n
    try_until 60 window_gone_id "$BOX" || fail "the question stayed after No"
    picker_shown() { PICKER=$(xdotool search --onlyvisible --name "^Select the folder with your previous version:" 2>/dev/null | head -1); [ -n "$PICKER" ]; }
    try_until 60 picker_shown || fail "No opened no folder picker"
    screenshot "$PICKER" setup-no-previous-version-picker
    press "$PICKER" Escape
    try_until 60 window_gone_id "$PICKER" || fail "the picker stayed open"
    wait_text "Quenor Installer" pMessage "Choose the folder of your previous version, then click Install." 60
    screenshot "$WIZARD" setup-no-previous-version-page
    [ ! -e "$OTHER" ] || fail "No made $OTHER"
    [ ! -e "$INST/OldVersion" ] || fail "No backed up the installation"
    type_install_folder "$INST"
    click_control "Quenor Installer" pAccept
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX|Info:"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the update ended with $ZV_RC"
    case $BOXES in *"No Previous Version:"*) fail "asked again for the folder with the previous version" ;; esac
    cmp -s "$INST/ZV-UPGRADE.run" "$E2E_RUN/ZV-UPGRADE.run" || fail "the update did not go into $INST"
    [ ! -e "$OTHER" ] || fail "$OTHER was made"
    tmp_empty
    ;;
no_desktop)
    # A user without a desktop folder: the entries go into the menu only, the closing box
    # says so in one line, no problem box comes, and the package tells success.
    e2e_setup items_no_desktop
    rm -rf "$HOME/Desktop"
    private_tmp
    read_boxes
    make_package
    INST="$XDG_DATA_HOME/Zelvane"
    GROUP="$XDG_DATA_HOME/applications/Zelvane"
    SHOT_OF="$DONE_BOX" SHOT_NAME=setup-done-without-desktop
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    [ "$BOXES" = "|$DONE_BOX" ] || fail "boxes: $BOXES: $(cat "$BOX_LOG")"
    box_said "$DONE_BOX" "The file: ZV-Full.run (which you downloaded), has\\nbeen put in the folder where Data Zelvane is installed.\\nA copy will be saved to your backup the first time\\nyou do a backup.\\n\\nTo start Data Zelvane:\\nChoose Data Zelvane in your menu of applications.\\nNo desktop icons: there is no desktop folder."
    for e in $ENTRY $UNINSTALL_ENTRY; do [ -f "$GROUP/$e" ] || fail "no $e in the menu"; done
    [ ! -e "$HOME/Desktop" ] || fail "a desktop folder was made"
    [ -x "$INST/zelvane" ] || fail "nothing installed"
    tmp_empty
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
