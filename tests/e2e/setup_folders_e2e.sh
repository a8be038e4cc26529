#!/usr/bin/env bash
# Where the installer puts an installation, from a package made by scripts/package, each in a
# fresh home with letters of the user's in it:
#
#   tilde         "~" typed as the install folder: refused in a box that names the home
#                 folder and says why; nothing lands in the home folder
#   system        a folder of the system typed: refused the same way
#   relative      a relative folder typed: told at once, nothing made
#   documents     ~/Documents with the user's letters: asked about first, No (the default)
#                 changes nothing; Yes installs beside them, and the uninstall then names
#                 the letters under their folder, removes the program and keeps them
#   no_desktop    without a desktop folder: a second install into another folder finds the
#                 first through its menu entries and asks; each keeps a menu group of its
#                 own, and a third start proposes the installation that opens .zve files
#   restore_other the package kept in one installation, started again: the page proposes
#                 that installation and offers no backup; another folder typed, it offers
#                 that installation to restore from and says so; installing there copies
#                 its keys and records and nothing false is told
#   no_display    the package started without a display: one line on the terminal, exit 1
#
#   setup_folders_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR
#                                     (through run_display.sh --session-bus, but no_display)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SOURCE_DIR=$5
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
# shellcheck source=setup_lib.sh
. "$(dirname "$0")/setup_lib.sh"

REFUSED_END="\\n\\nChoose a folder of its own, which the install makes.\\n       Try again?"

# A fresh home with the user's letters in it and the package in the run folder.
fresh_home() {
    e2e_setup "folders_$1"
    private_tmp
    [ "$1" = no_display ] || read_boxes
    make_package
    mkdir -p "$HOME/Documents"
    echo "Dear Ada" >"$HOME/Documents/letter.odt"
    echo "a secret" >"$HOME/Documents/secret.zve"
    echo "my notes" >"$HOME/notes.txt"
}

# Every file of the home folder with its checksum, the desktop's own folders aside.
home_files() {
    (cd "$HOME" && find . \( -path ./.local -o -path ./.config -o -path ./.cache \) -prune -o -type f -print0 |
        sort -z | xargs -0 md5sum)
}

# No installation anywhere: no program in the home folder, no menu group, no association.
nothing_installed() {
    [ ! -e "$HOME/zelvane" ] || fail "the program landed in the home folder"
    [ -z "$(ls -A "$XDG_DATA_HOME/applications" 2>/dev/null)" ] ||
        fail "the menu holds: $(ls -A "$XDG_DATA_HOME/applications")"
    [ ! -e "$XDG_CONFIG_HOME/mimeapps.list" ] || fail "an association was made: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"
}

# The program of a desktop entry.
exec_of() { python3 "$ENTRY_EXEC" "$1" Exec | head -1; }

# FOLDER typed and Install clicked: the box TITLE that follows, its text logged and shot as
# NAME, answered with KEY; the page stays open.
typed_and_answered() {
    local folder=$1 title=$2 name=$3 key=$4
    type_install_folder "$folder"
    install_until_box "$title" "$name"
    press "$BOX" "$key"
    try_until 60 window_gone_id "$BOX" || fail "the box \"$title\" stayed after $key"
}

# The package installed into FOLDER, typed on the folder page, with its closing box only.
install_typed() {
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    type_install_folder "$1"
    click_control "Quenor Installer" pAccept
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the install into $1 ended with $ZV_RC"
}

# The wizard left with Escape: the package ends as an install not done.
leave_wizard() {
    press "$WIZARD" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "a wizard left without installing ended with $ZV_RC"
}

case $SCENARIO in
tilde | system)
    fresh_home "$SCENARIO"
    before=$(home_files)
    if [ "$SCENARIO" = tilde ]; then
        typed="~" shown=$HOME
        why="This is your home folder: the program's\\nfiles would lie among your own, and no\\nuninstall could tell them apart."
    else
        typed=/usr/local/zelvane shown=/usr/local/zelvane
        why="This is a folder of the system: its files\\nbelong to the system and its packages,\\nnot to a program of yours."
    fi
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    typed_and_answered "$typed" "Install Folder:" "setup-folder-refused-$SCENARIO" alt+n
    box_said "Install Folder:" "Cannot install into:\\n   $shown\\n$why$REFUSED_END"
    [ -z "$(grep -v '^Install Folder: ' "$BOX_LOG")" ] || fail "other boxes came: $(cat "$BOX_LOG")"
    leave_wizard
    [ "$(home_files)" = "$before" ] || fail "the home folder changed: $(diff <(echo "$before") <(home_files))"
    [ ! -e /usr/local/zelvane ] || fail "/usr/local/zelvane was made"
    nothing_installed
    tmp_empty
    ;;
relative)
    fresh_home relative
    before=$(home_files)
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    type_install_folder "Apps/Zelvane"
    started=$SECONDS
    install_until_box "Info:" setup-folder-relative
    echo "the relative folder was told after $((SECONDS - started)) s"
    box_said "Info:" "Please type the whole path of the folder to install to,\\nstarting with / (or with ~/ for your home folder):\\n   Apps/Zelvane"
    press "$BOX" Return
    try_until 60 window_gone_id "$BOX" || fail "the box stayed"
    leave_wizard
    [ "$(home_files)" = "$before" ] || fail "the home folder changed"
    nothing_installed
    tmp_empty
    ;;
documents)
    fresh_home documents
    DOCS="$HOME/Documents"
    before=$(home_files)
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    # Return takes No, the default: nothing changes and the page stays.
    # shellcheck disable=SC2088 # typed as the user types it, for the installer to expand
    typed_and_answered "~/Documents" "Folder Not Empty:" setup-folder-users-files Return
    question="The folder\\n   $DOCS\\nalready holds 2 files or folders of yours:\\n      letter.odt\\n      secret.zve\\n\\nThe program's files would lie among them.\\nThey stay as they are, and an uninstall\\nleaves them there, with the folder.\\n\\nInstall into this folder anyway?\\nClick 'No' to choose another folder."
    box_said "Folder Not Empty:" "$question"
    wait_text "Quenor Installer" pMessage "Nothing was changed. Choose a folder, then click Install." 60
    [ "$(home_files)" = "$before" ] || fail "No changed the home folder"
    nothing_installed
    # Yes installs beside the letters.
    install_until_box "Folder Not Empty:" setup-folder-users-files-again
    press "$BOX" alt+y
    try_until 60 window_gone_id "$BOX" || fail "the question stayed after Yes"
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the install ended with $ZV_RC"
    [ -x "$DOCS/zelvane" ] || fail "nothing installed in $DOCS"
    GROUP="$XDG_DATA_HOME/applications/Documents"
    [ "$(exec_of "$GROUP/$ENTRY")" = "$DOCS/zelvane" ] || fail "the menu does not start $DOCS/zelvane"
    [ "$(exec_of "$XDG_DATA_HOME/applications/$HANDLER")" = "$DOCS/zelvane" ] || fail "encrypted files do not open with it"
    # Its uninstaller names the letters under their folder, removes the program, keeps them.
    : >"$BOX_LOG"
    SHOT_OF="Data File Found:" SHOT_NAME=uninstall-data-file-in-documents
    start_entry "$GROUP/$UNINSTALL_ENTRY"
    answer_uninstall "Confirm Uninstall:|Confirm Deleting of Data:|Data File Found:|Info:" alt+y
    box_said "Data File Found:" "Files:\\n   $DOCS/\\n      letter.odt\\n      secret.zve\\nmay contain data so they will not be deleted\\n\\n      Continue uninstalling?"
    box_said "Info:" "The folder\\n   $DOCS\\nhas been kept: it holds files that may contain data."
    box_said "Info:" "All program components have been deleted."
    zv_wait_exit "$ENTRY_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the uninstall ended with $ZV_RC"
    [ "$(home_files)" = "$before" ] || fail "the home folder differs: $(diff <(echo "$before") <(home_files))"
    [ "$(cd "$DOCS" && ls -A | tr '\n' ' ')" = "letter.odt secret.zve " ] || fail "Documents holds: $(ls -A "$DOCS")"
    [ ! -e "$GROUP" ] || fail "the menu group stays"
    [ ! -e "$XDG_DATA_HOME/applications/$HANDLER" ] || fail "the handler of encrypted files stays"
    tmp_empty
    ;;
no_desktop)
    fresh_home no_desktop
    rm -rf "$HOME/Desktop"
    before=$(home_files)
    ZV2="$HOME/zv2" ZV3="$HOME/zv3"
    install_typed "$ZV2"
    # The second start finds the first through its menu entries alone.
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    control_text "Quenor Installer" pInstallFolder
    [ "$TEXT" = "$ZV2" ] || fail "the page proposes \"$TEXT\", not the installation in the menu"
    type_install_folder "$ZV3"
    install_until_box "Installed Elsewhere:" setup-installed-elsewhere-no-desktop
    box_said "Installed Elsewhere:" "Data Zelvane is already installed in:\\n   $ZV2\\nThe opening of encrypted files (.zve) starts\\nthat installation.\\n\\nInstalling into:\\n   $ZV3\\nmoves it to the new installation, which gets\\nmenu entries of its own. The one in\\n   $ZV2\\nstays as it is, with its keys and menu entries.\\n\\nInstall there and move the opening of .zve files?\\nClick 'No' to choose another folder."
    press "$BOX" alt+y
    try_until 60 window_gone_id "$BOX" || fail "the question stayed after Yes"
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX|Info:"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second install ended with $ZV_RC"
    box_said "$DONE_BOX" "The file: ZV-Full.run (which you downloaded), has\\nbeen put in the folder where Data Zelvane is installed.\\nA copy will be saved to your backup the first time\\nyou do a backup.\\n\\nTo start Data Zelvane:\\nChoose Data Zelvane in your menu of applications.\\nNo desktop icons: there is no desktop folder."
    for i in zv2 zv3; do
        [ "$(exec_of "$XDG_DATA_HOME/applications/$i/$ENTRY")" = "$HOME/$i/zelvane" ] || fail "no menu group of its own for $i"
    done
    [ "$(cd "$XDG_DATA_HOME/applications" && ls -d -- */ | tr '\n' ' ')" = "zv2/ zv3/ " ] ||
        fail "the menu holds: $(ls "$XDG_DATA_HOME/applications")"
    [ "$(exec_of "$XDG_DATA_HOME/applications/$HANDLER")" = "$ZV3/zelvane" ] || fail "encrypted files do not open with zv3"
    [ ! -e "$XDG_DATA_HOME/Zelvane" ] || fail "a third installation was made"
    # A third start proposes the installation that opens encrypted files.
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    control_text "Quenor Installer" pInstallFolder
    [ "$TEXT" = "$ZV3" ] || fail "the third start proposes \"$TEXT\""
    leave_wizard
    after=$(home_files | grep -v -e ' ./zv2/' -e ' ./zv3/')
    [ "$after" = "$before" ] || fail "the user's files changed: $(diff <(echo "$before") <(echo "$after"))"
    [ ! -e "$HOME/Desktop" ] || fail "a desktop folder was made"
    tmp_empty
    ;;
restore_other)
    fresh_home restore_other
    ZV2="$HOME/zv2" ZV3="$HOME/zv3"
    before=$(home_files)
    install_typed "$ZV2"
    [ -f "$ZV2/ZV-Full.run" ] || fail "no package kept in $ZV2"
    # The package the installation kept, started again, proposes that installation to
    # install into, and so offers no backup: a folder is never its own. Another folder
    # typed, it offers that installation to restore from.
    : >"$BOX_LOG"
    start_package "$ZV2/ZV-Full.run"
    turn_wizard_page
    control_text "Quenor Installer" pInstallFolder
    [ "$TEXT" = "$ZV2" ] || fail "the page proposes \"$TEXT\", not the installation $ZV2"
    control_text "Quenor Installer" pRestoreFolder
    [ -z "$TEXT" ] || fail "the page offers \"$TEXT\", the install folder itself, to restore from"
    type_install_folder "$ZV3"
    wait_text "Quenor Installer" pRestoreFolder "$ZV2" 60
    wait_text "Quenor Installer" pMessage "Restores the keys and records of that installation." 60
    screenshot "$WIZARD" setup-restore-from-installation
    install_until_box "Installed Elsewhere:" setup-restore-other-elsewhere
    press "$BOX" alt+y
    try_until 60 window_gone_id "$BOX" || fail "the question stayed after Yes"
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX|Info:"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the install ended with $ZV_RC"
    ! grep -q -e "Missing or cannot open" -e "could not be restored" -e OldVersion "$BOX_LOG" ||
        fail "a box told what did not happen: $(cat "$BOX_LOG")"
    [ ! -e "$ZV3/OldVersion" ] || fail "an OldVersion was made in a new folder"
    cmp -s "$ZV2/Profile.phf" "$ZV3/Profile.phf" || fail "the profile was not restored"
    [ -f "$ZV3/Help/contents.htm" ] || fail "the help pages were not installed"
    check_installed "$ZV3"
    box_said "Installed Elsewhere:" "Data Zelvane is already installed in:\\n   $ZV2\\nIts entries on the desktop,\\nto start and to uninstall it, and the opening of\\nencrypted files (.zve) start that installation.\\n\\nInstalling into:\\n   $ZV3\\nwith the backup from:\\n   $ZV2\\nmoves them to the new installation, which gets\\nmenu entries of its own. The one in\\n   $ZV2\\nstays as it is, with its keys and menu entries.\\n\\nInstall there and move the entries?\\nClick 'No' to choose another folder."
    [ -z "$(grep -v -e '^Installed Elsewhere: ' -e "^$DONE_BOX " "$BOX_LOG")" ] || fail "other boxes came: $(cat "$BOX_LOG")"
    for i in zv2 zv3; do
        [ "$(exec_of "$XDG_DATA_HOME/applications/$i/$ENTRY")" = "$HOME/$i/zelvane" ] || fail "no menu group of its own for $i"
    done
    [ "$(exec_of "$HOME/Desktop/$ENTRY")" = "$ZV3/zelvane" ] || fail "the desktop entry does not start zv3"
    [ "$(exec_of "$XDG_DATA_HOME/applications/$HANDLER")" = "$ZV3/zelvane" ] || fail "encrypted files do not open with zv3"
    after=$(home_files | grep -v -e ' ./zv2/' -e ' ./zv3/' -e ' ./Desktop/')
    [ "$after" = "$(grep -v ' ./Desktop/' <<<"$before")" ] || fail "the user's files changed: $(diff <(echo "$before") <(echo "$after"))"
    tmp_empty
    ;;
no_display)
    fresh_home no_display
    before=$(home_files)
    (cd "$E2E_RUN" && exec env -u DISPLAY -u WAYLAND_DISPLAY sh ./ZV-Full.run) >"$E2E_RUN/said.out" 2>&1 </dev/null
    rc=$?
    [ "$rc" = 1 ] || fail "the package without a display ended with $rc: $(cat "$E2E_RUN/said.out")"
    [ "$(cat "$E2E_RUN/said.out")" = "setup: the installer of Data Zelvane needs a desktop session: no display was found" ] ||
        fail "the package said: $(cat "$E2E_RUN/said.out")"
    [ "$(home_files)" = "$before" ] || fail "the home folder changed"
    nothing_installed
    tmp_empty
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
pass
