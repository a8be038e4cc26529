#!/usr/bin/env bash
# The package run again over a used installation, folders it cannot write into, two
# installers at once and displays that are gone, from a package made by scripts/package,
# each in a fresh home with letters of the user's in it:
#
#   link       installed through a link of the user's ($XDG_DATA_HOME/Zelvane -> ~/Apps/Zel)
#              and used once (master password, name, key pair): the package run again, the
#              package the installation kept and an update package each offer no backup of
#              the folder itself, keep the keys and records byte for byte and tell nothing
#              false; the program then asks for the password it has, not for a new one
#   unwritable a link to a missing folder, a folder on a read-only mount and a folder below
#              it are refused on the folder page with the system's reason; nothing is made
#   busy       a second installer into the folder the first is at work on is told so and
#              changes nothing; once the first has ended it updates the installation
#   stick      an exFAT stick (an image mounted through FUSE where the disk is not in the
#              system's list of disks): its top folder is refused as any disk's is, a folder
#              on it installs, and the uninstaller removes it all, the folder too
#   above      installed into ~/Apps/Tools/Zel, neither folder there before: the uninstall
#              removes both with the installation, and keeps ~/Apps once it holds a file of
#              the user's, naming it in its closing box, as it names both folders when they
#              hold the installation it keeps; with the user's files left in the installation,
#              their question counts every file (a folder of ten as ten), and a private key in
#              OldVersion goes with the other key files
#   two        two installations, ~/zv2 and ~/zv3: every entry of each names its folder;
#              uninstalling ~/zv3, which opens encrypted files, moves their opening, type
#              and icon to ~/zv2, says so before and after, and leaves ~/zv2 whole, its
#              entries named as before the second install
#   display    DISPLAY naming a server that is not there, and WAYLAND_DISPLAY naming a
#              compositor that has gone: the package and the program each say so in one
#              line and end with 1
#
#   setup_again_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR
#                      [RECORD_FIXTURE ZVE_PROBE] (link needs them)
#                                     (through run_display.sh --session-bus, but display)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SOURCE_DIR=$5
RECORD_FIXTURE=${6:-}
ZVE_PROBE=${7:-}
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
# shellcheck source=setup_lib.sh
. "$(dirname "$0")/setup_lib.sh"

REFUSED_END="\\n       Try again?"

fresh_home() {
    e2e_setup "again_$1"
    private_tmp
    [ "$1" = display ] || read_boxes
    make_package
    mkdir -p "$HOME/Documents"
    echo "Dear Ada" >"$HOME/Documents/letter.odt"
    echo "my notes" >"$HOME/notes.txt"
}

# Every file of the home folder with its checksum, the desktop's own folders aside.
home_files() {
    (cd "$HOME" && find . \( -path ./.local -o -path ./.config -o -path ./.cache \) -prune -o -type f -print0 |
        sort -z | xargs -0 md5sum)
}

# The user's keys in the installation, each with its checksum, and what its records hold:
# every field of the settings and the profile, and every entry of the history. An update
# writes the records again in the package's layouts, so their bytes may change; what they
# hold may not.
SETTINGS_FIELDS="VERSION_NUM VERSE_ORDER EN_MASTER_PW ENCRYPT_TYPE OVER_WRITE O_W_ZVE ENCRYPT_FNAM ENCRYPT_DNAM
IDLE_TIME FILE_IDLE ERASE_PASSES LAST_BACKUP BACKUP_DRIVE BACKUP_FOLDR FOLDER_DATE KEYSBACKEDUP OPEN_FILE ORIGINALPATH
START_VIEW RE_TYPE PW_BKEY TEMP_FILE EXTRA_FOLDER"
PROFILE_FIELDS="NAME EMAIL TEL# SMTP_SERVER SMTP_USER SMTP_PW SMTP_PORT SMTP_ENCRYPT"
users_data() {
    local f
    (cd "$1" && sha256sum -- *.bkey *.vkey *_vkey.zve 2>/dev/null | sort -k2)
    for f in $SETTINGS_FIELDS; do echo "Zelvane.phf $f $("$RECORD_FIXTURE" field "$1/Zelvane.phf" "$f" 2>&1)"; done
    for f in $PROFILE_FIELDS; do echo "Profile.phf $f $("$RECORD_FIXTURE" field "$1/Profile.phf" "$f" 2>&1)"; done
    "$ZVE_PROBE" history "$1/History.phf" 2>&1
}

# The menu, the desktop entries and the handler of encrypted files, each with its checksum.
entries_state() {
    (cd "$XDG_DATA_HOME/applications" && find . -type f -print0 | sort -z | xargs -0 md5sum)
    (cd "$HOME/Desktop" && find . -type f -print0 | sort -z | xargs -0 md5sum)
    [ ! -f "$XDG_CONFIG_HOME/mimeapps.list" ] || md5sum "$XDG_CONFIG_HOME/mimeapps.list"
}

nothing_installed() {
    [ -z "$(ls -A "$XDG_DATA_HOME/applications" 2>/dev/null)" ] ||
        fail "the menu holds: $(ls -A "$XDG_DATA_HOME/applications")"
    [ ! -e "$XDG_CONFIG_HOME/mimeapps.list" ] || fail "an association was made: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"
}

leave_wizard() {
    press "$WIZARD" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "a wizard left without installing ended with $ZV_RC"
}

# PACKAGE run over the installation: the page offers no backup of the folder itself (its
# picture as NAME), and the install keeps every key and record as they were.
rerun_keeps() {
    local package=$1 name=$2 before_data before_entries
    before_data=$(users_data "$INST")
    before_entries=$(entries_state)
    : >"$BOX_LOG"
    start_package "$package"
    turn_wizard_page
    control_text "Quenor Installer" pInstallFolder
    [ "$TEXT" = "$INST" ] || fail "the page proposes \"$TEXT\", not the installation $INST"
    control_text "Quenor Installer" pRestoreFolder
    [ -z "$TEXT" ] || fail "the page offers a backup of \"$TEXT\" for $package"
    screenshot "$WIZARD" "$name"
    click_control "Quenor Installer" pAccept
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX|Info:"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "$package ended with $ZV_RC: $(cat "$BOX_LOG")"
    ! grep -q -e "Missing or cannot open" -e "could not be restored" -e "not part of the installation" "$BOX_LOG" ||
        fail "a box told of a restore: $(cat "$BOX_LOG")"
    grep -q "^$DONE_BOX " "$BOX_LOG" || fail "no closing box: $(cat "$BOX_LOG")"
    [ "$(users_data "$INST")" = "$before_data" ] ||
        fail "the keys or records changed: $(diff <(echo "$before_data") <(users_data "$INST"))"
    [ "$(entries_state)" = "$before_entries" ] ||
        fail "the entries changed: $(diff <(echo "$before_entries") <(entries_state))"
    [ -L "$INST" ] || fail "the user's link $INST was replaced"
    # The programs and help pages are the package's.
    cmp -s "$REAL/zelvane" "$E2E_RUN/stage/zelvane" && cmp -s "$REAL/uninstall" "$E2E_RUN/stage/setup" ||
        fail "the programs were not installed"
    diff -r "$E2E_RUN/stage/Help" "$REAL/Help" >/dev/null || fail "the help pages were not installed"
}

case $SCENARIO in
link)
    [ -x "$RECORD_FIXTURE" ] && [ -x "$ZVE_PROBE" ] || fail "this run needs the record fixture and the container probe"
    fresh_home link
    REAL="$HOME/Apps/Zel" INST="$XDG_DATA_HOME/Zelvane"
    mkdir -p "$REAL"
    ln -s "$REAL" "$INST"
    GROUP="$XDG_DATA_HOME/applications/Zelvane"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    [ -x "$REAL/zelvane" ] || fail "nothing installed through the link"
    encrypt_with_installed "$GROUP"
    users_data "$INST" | grep -q "Ada-Lovelace-1.bkey" || fail "the first start made no key pair of the user's"
    users_data "$INST" | grep -qx "Profile.phf NAME Ada Lovelace" || fail "the profile holds no name: $(users_data "$INST")"
    before_home=$(home_files | grep -v ' ./Apps/Zel/')
    rerun_keeps "$E2E_RUN/ZV-Full.run" setup-again-link
    rerun_keeps "$REAL/ZV-Full.run" setup-again-kept-package
    "$SOURCE_DIR/scripts/package" --update --build "$ZV_BUILD_DIR" --stage "$E2E_RUN/ustage" \
        --out "$E2E_RUN/ZV-UPGRADE.run" >>"$E2E_RUN/package.out" 2>&1 || fail "no update package: $(cat "$E2E_RUN/package.out")"
    rerun_keeps "$E2E_RUN/ZV-UPGRADE.run" setup-again-update
    [ "$(home_files | grep -v ' ./Apps/Zel/')" = "$before_home" ] || fail "the user's files changed"
    # The program asks for the master password it has: one question, then its window.
    start_entry "$GROUP/$ENTRY"
    w=$(wait_window "User Authorization:" 60) || fail "the entry started no program"
    log_in "$w"
    advice_or_main
    window_shown "User Authorization:" && fail "the program asks for a new master password"
    tmp_empty
    ;;
unwritable)
    fresh_home unwritable
    before=$(home_files)
    mkdir -p "$HOME/Apps"
    ln -s "$HOME/Apps/Missing" "$HOME/ZelLink"
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    # shellcheck disable=SC2088 # typed as the user types it, for the installer to expand
    type_install_folder "~/ZelLink"
    install_until_box "Install Folder:" setup-folder-link-to-nothing
    box_said "Install Folder:" "Cannot create folder: $HOME/ZelLink\\nIt is a link to a folder that cannot be reached:\\n   $HOME/Apps/Missing\\nNo such file or directory$REFUSED_END"
    press "$BOX" alt+n
    try_until 60 window_gone_id "$BOX" || fail "the box stayed after No"
    # A disk that has become read-only, with a folder on it from before.
    mkdir -m 700 "$HOME/Stick"
    if mount -t tmpfs -o size=1m,mode=0700 zelvane-stick "$HOME/Stick" 2>/dev/null; then
        MOUNTED="$HOME/Stick"
        trap 'umount "$MOUNTED" 2>/dev/null; e2e_stop_all' EXIT
        mkdir "$HOME/Stick/Zel"
        mount -o remount,ro "$HOME/Stick" || fail "cannot make the disk read-only"
        for typed in "$HOME/Stick/Zel" "$HOME/Stick/New"; do
            type_install_folder "$typed"
            install_until_box "Install Folder:" "setup-folder-read-only-$(basename "$typed")"
            press "$BOX" alt+n
            try_until 60 window_gone_id "$BOX" || fail "the box stayed after No"
        done
        box_said "Install Folder:" "Cannot write into folder: $HOME/Stick/Zel\\ncannot write into the folder $HOME/Stick/Zel: Read-only file system$REFUSED_END"
        box_said "Install Folder:" "Cannot create folder: $HOME/Stick/New\\nRead-only file system\\n   ($HOME/Stick)$REFUSED_END"
        [ "$(ls -A "$HOME/Stick")" = Zel ] && [ -z "$(ls -A "$HOME/Stick/Zel")" ] || fail "the disk holds: $(find "$HOME/Stick")"
    else
        echo "skipped the read-only disk: no disk can be mounted here"
    fi
    [ -z "$(grep -v '^Install Folder: ' "$BOX_LOG")" ] || fail "other boxes came: $(cat "$BOX_LOG")"
    leave_wizard
    [ -z "${MOUNTED:-}" ] || umount "$MOUNTED" || fail "cannot unmount the read-only disk"
    rmdir "$HOME/Stick"
    [ "$(home_files)" = "$before" ] || fail "the home folder changed: $(diff <(echo "$before") <(home_files))"
    [ ! -e "$HOME/Apps/Missing" ] || fail "the missing folder was made"
    nothing_installed
    tmp_empty
    ;;
busy)
    fresh_home busy
    INST="$XDG_DATA_HOME/Zelvane"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    # The first installer, run over the installation, left at its closing box: it is still at
    # work on the folder.
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    FIRST_PID=$ZV_PID
    turn_wizard_page
    click_control "Quenor Installer" pAccept
    FIRST_BOX=$(wait_shown "$DONE_BOX" "" 120) || fail "the first installer did not reach its closing box"
    FIRST_WIZARD=$WIZARD
    # Out of the way of the second one's windows, which would come up in the same place.
    xdotool windowunmap --sync "$FIRST_BOX" && xdotool windowunmap --sync "$FIRST_WIZARD" ||
        fail "cannot put the first installer's windows aside"
    before=$(cd "$INST" && find . -type f -print0 | sort -z | xargs -0 md5sum)
    before_entries=$(entries_state)
    # The second, started from a session of its own runtime folder, so that the runs' window
    # requests reach its wizard alone; the lock it meets is the folder's.
    mkdir -m 700 "$E2E_RUN/run2"
    export XDG_RUNTIME_DIR="$E2E_RUN/run2"
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    SECOND_PID=$ZV_PID
    turn_wizard_page
    install_until_box "Info:" setup-installer-already-at-work
    box_said "Info:" "Another installer of Data Zelvane is already at\nwork on the folder:\n   $INST\n\nLet it finish (or close it), then click Install\nagain, or choose another folder."
    press "$BOX" Return
    try_until 60 window_gone_id "$BOX" || fail "the box stayed"
    wait_text "Quenor Installer" pMessage "Nothing was changed. Choose a folder, then click Install." 60
    grep -q -e "Folder Not Empty" -e ".uninstall." "$BOX_LOG" && fail "the first installer's files were counted: $(cat "$BOX_LOG")"
    [ "$(cd "$INST" && find . -type f -print0 | sort -z | xargs -0 md5sum)" = "$before" ] ||
        fail "the second installer changed the installation"
    [ "$(entries_state)" = "$before_entries" ] || fail "the second installer changed the entries"
    # The first one ends; the second then installs over the installation.
    xdotool windowmap --sync "$FIRST_WIZARD" && xdotool windowmap --sync "$FIRST_BOX" ||
        fail "cannot show the first installer's windows again"
    press "$FIRST_BOX" Return
    zv_wait_exit "$FIRST_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the first installer ended with $ZV_RC"
    : >"$BOX_LOG"
    LOGGED=""
    click_control "Quenor Installer" pAccept
    answer_wizard_boxes "$SECOND_PID" "$DONE_BOX|Info:"
    zv_wait_exit "$SECOND_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second installer ended with $ZV_RC: $(cat "$BOX_LOG")"
    grep -q "^$DONE_BOX " "$BOX_LOG" || fail "no closing box: $(cat "$BOX_LOG")"
    check_installed "$INST"
    tmp_empty
    ;;
stick)
    for tool in mkfs.exfat mount.exfat-fuse losetup; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
    done
    [ "$(id -u)" = 0 ] && [ -w /dev/fuse ] || { echo "SKIP: mounting a disk image needs root and /dev/fuse"; exit 77; }
    fresh_home stick
    STICK="$E2E_RUN/stick" IMAGE="$E2E_RUN/stick.img"
    truncate -s 1G "$IMAGE" && mkfs.exfat "$IMAGE" >/dev/null || fail "cannot make the exFAT image"
    LOOP=$(losetup -f --show "$IMAGE") || { echo "SKIP: no loop device could be set up"; exit 77; }
    mkdir "$STICK"
    trap 'umount "$STICK" 2>/dev/null || umount -l "$STICK" 2>/dev/null; losetup -d "$LOOP" 2>/dev/null; e2e_stop_all' EXIT
    mount.exfat-fuse -o "uid=$(id -u),gid=$(id -g),umask=022" "$LOOP" "$STICK" >/dev/null 2>&1 ||
        { echo "SKIP: mount.exfat-fuse could not mount the image"; exit 77; }
    before=$(home_files)
    INST="$STICK/Zel" GROUP="$XDG_DATA_HOME/applications/Zel"
    : >"$BOX_LOG"
    start_package "$E2E_RUN/ZV-Full.run"
    turn_wizard_page
    type_install_folder "$STICK"
    install_until_box "Install Folder:" setup-folder-stick-top
    box_said "Install Folder:" "Cannot install into:\n   $STICK\nThis is the top folder of a disk: the\nprogram's files would lie among everything\nelse on it.\n\nChoose a folder of its own, which the install makes.$REFUSED_END"
    press "$BOX" alt+n
    try_until 60 window_gone_id "$BOX" || fail "the box stayed after No"
    [ -z "$(ls -A "$STICK")" ] || fail "the stick holds: $(ls -A "$STICK")"
    type_install_folder "$INST"
    click_control "Quenor Installer" pAccept
    answer_wizard_boxes "$ZV_PID" "$DONE_BOX"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the install onto the stick ended with $ZV_RC: $(cat "$BOX_LOG")"
    [ -z "$(grep -v -e '^Install Folder: ' -e "^$DONE_BOX " "$BOX_LOG")" ] || fail "other boxes came: $(cat "$BOX_LOG")"
    check_installed "$INST"
    [ "$(python3 "$ENTRY_EXEC" "$GROUP/$ENTRY" Exec | head -1)" = "$INST/zelvane" ] || fail "the menu does not start $INST/zelvane"
    : >"$BOX_LOG"
    SHOT_OF="Confirm Uninstall:" SHOT_NAME=uninstall-stick-first-question
    start_entry "$GROUP/$UNINSTALL_ENTRY"
    answer_uninstall "Confirm Uninstall:|Confirm Deleting of Data:|Info:"
    zv_wait_exit "$ENTRY_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the uninstall ended with $ZV_RC: $(cat "$BOX_LOG")"
    box_said "Info:" "All program components have been deleted."
    [ ! -e "$INST" ] || fail "the install folder stays on the stick: $(ls -A "$INST")"
    [ -z "$(ls -A "$STICK")" ] || fail "the stick holds: $(ls -A "$STICK")"
    [ ! -e "$GROUP" ] || fail "the menu entries stay"
    [ "$(home_files | grep -v ' ./Desktop/')" = "$(grep -v ' ./Desktop/' <<<"$before")" ] || fail "the home folder changed"
    tmp_empty
    ;;
above)
    fresh_home above
    before=$(home_files)
    INST="$HOME/Apps/Tools/Zel" GROUP="$XDG_DATA_HOME/applications/Zel"
    UNINSTALL_BOXES="Confirm Uninstall:|Confirm Deleting of Data:|Data File Found:|Info:"
    # shellcheck disable=SC2088 # typed as the user types it, for the installer to expand
    install_typed() {
        start_package "$E2E_RUN/ZV-Full.run"
        turn_wizard_page
        type_install_folder "~/Apps/Tools/Zel"
        click_control "Quenor Installer" pAccept
        answer_wizard_boxes "$ZV_PID" "$DONE_BOX"
        zv_wait_exit "$ZV_PID" 60
        [ "$ZV_RC" = 0 ] || fail "the install ended with $ZV_RC"
    }
    uninstall_all() {
        : >"$BOX_LOG"
        start_entry "$GROUP/$UNINSTALL_ENTRY"
        answer_uninstall "$UNINSTALL_BOXES" alt+y
        zv_wait_exit "$ENTRY_PID" 60
        [ "$ZV_RC" = 0 ] || fail "the uninstall ended with $ZV_RC: $(cat "$BOX_LOG")"
        box_said "Info:" "All program components have been deleted.${1:-}"
    }
    made="\\n      it holds files that are not the program's"
    install_typed
    uninstall_all
    [ ! -e "$HOME/Apps" ] || fail "the folders the install made stay: $(find "$HOME/Apps")"
    [ "$(home_files | grep -v ' ./Desktop/')" = "$(grep -v ' ./Desktop/' <<<"$before")" ] || fail "the home folder changed"
    # ~/Apps holds a file of the user's by the time of the uninstall: it stays, with it.
    install_typed
    echo "my list" >"$HOME/Apps/list.txt"
    SHOT_OF="Info:" SHOT_NAME=uninstall-folder-above-stays
    uninstall_all "\\n\\nThe folder the program was installed in stays:\\n   $HOME/Apps$made"
    unset SHOT_OF
    [ ! -e "$HOME/Apps/Tools" ] || fail "the empty folder the install made stays"
    [ "$(cd "$HOME/Apps" && find . | sort | tr '\n' ' ')" = ". ./list.txt " ] || fail "$HOME/Apps holds: $(find "$HOME/Apps")"
    rm "$HOME/Apps/list.txt"
    # The user's files left in the installation: 62 files and a folder of ten letters.
    install_typed
    for i in $(seq -w 1 62); do echo "file $i" >"$INST/file$i.txt"; done
    mkdir "$INST/Letters"
    for i in $(seq -w 1 10); do echo "letter $i" >"$INST/Letters/letter$i.txt"; done
    mkdir -p "$INST/OldVersion"
    cp "$E2E_RUN/prog/Ntru.bkey" "$E2E_RUN/prog/Ntru.vkey" "$INST/OldVersion/"
    SHOT_OF="Data File Found:" SHOT_NAME=uninstall-data-file-found-counted
    # Both hold the kept installation and stay, named: ~/Apps/Tools, made by this install, and
    # ~/Apps, which the previous uninstall left with the user's list.
    uninstall_all "\\n\\nThe folders the program was installed in stay:\\n   $HOME/Apps/Tools$made\\n   $HOME/Apps\\n      it was there before the install"
    grep -q "^Data File Found: .*may contain data so they will not be deleted (72 in all)" "$BOX_LOG" ||
        fail "the question does not count 72 files: $(grep '^Data File Found: ' "$BOX_LOG")"
    grep "^Confirm Deleting of Data: " "$BOX_LOG" | grep -qF 'OldVersion/Ntru.bkey\n      OldVersion/Ntru.vkey' ||
        fail "the private key in OldVersion is not named with the key files: $(grep '^Confirm Deleting' "$BOX_LOG")"
    ! grep "^Data File Found: " "$BOX_LOG" | grep -q "Ntru.vkey" || fail "the private key was counted as the user's"
    [ ! -e "$INST/OldVersion" ] || fail "OldVersion stays: $(ls -A "$INST/OldVersion")"
    [ "$(find "$INST" -type f | wc -l)" = 72 ] || fail "the user's 72 files are not all kept: $(find "$INST" -type f | wc -l)"
    tmp_empty
    ;;
two)
    fresh_home two
    ZV2="$HOME/zv2" ZV3="$HOME/zv3" APPS="$XDG_DATA_HOME/applications"
    name_of() { python3 "$ENTRY_EXEC" "$1" Name | head -1; }
    names_of() { echo "$(name_of "$APPS/$1/$ENTRY")|$(name_of "$APPS/$1/$UNINSTALL_ENTRY")"; }
    # The second is asked about the first ("Installed Elsewhere:"), and Yes moves the
    # desktop's entries and the opening of encrypted files to it.
    install_into() {
        start_package "$E2E_RUN/ZV-Full.run"
        turn_wizard_page
        type_install_folder "$1"
        if [ "$2" = elsewhere ]; then
            install_until_box "Installed Elsewhere:" setup-second-installation-asked
            press "$BOX" alt+y
            try_until 60 window_gone_id "$BOX" || fail "the question stayed after Yes"
        else
            click_control "Quenor Installer" pAccept
        fi
        answer_wizard_boxes "$ZV_PID" "$DONE_BOX|Info:"
        zv_wait_exit "$ZV_PID" 60
        [ "$ZV_RC" = 0 ] || fail "the install into $1 ended with $ZV_RC"
    }
    install_into "$ZV2" first
    [ "$(names_of zv2)" = "Data Zelvane|Uninstall Data Zelvane" ] || fail "one installation is named $(names_of zv2)"
    alone=$(cd "$APPS/zv2" && md5sum -- *.desktop)
    install_into "$ZV3" elsewhere
    [ "$(names_of zv2)" = "Data Zelvane (~/zv2)|Uninstall Data Zelvane (~/zv2)" ] || fail "the first is named $(names_of zv2)"
    [ "$(names_of zv3)" = "Data Zelvane (~/zv3)|Uninstall Data Zelvane (~/zv3)" ] || fail "the second is named $(names_of zv3)"
    [ "$(name_of "$HOME/Desktop/$ENTRY")" = "Data Zelvane (~/zv3)" ] || fail "the desktop entry is named $(name_of "$HOME/Desktop/$ENTRY")"
    [ "$(python3 "$ENTRY_EXEC" "$APPS/$HANDLER" Exec | head -1)" = "$ZV3/zelvane" ] || fail "encrypted files do not open with zv3"
    zv2_files=$(cd "$ZV2" && find . -type f -print0 | sort -z | xargs -0 md5sum)
    : >"$BOX_LOG"
    SHOT_OF="Confirm Uninstall:" SHOT_NAME=uninstall-two-installations-first-question
    start_entry "$APPS/zv3/$UNINSTALL_ENTRY"
    answer_uninstall "Confirm Uninstall:|Confirm Deleting of Data:|Info:"
    zv_wait_exit "$ENTRY_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the uninstall ended with $ZV_RC: $(cat "$BOX_LOG")"
    grep "^Confirm Uninstall: " "$BOX_LOG" | grep -qF "The opening of encrypted files (.zve) moves to the\ninstallation in:\n   $ZV2" ||
        fail "the first question does not say where the opening of .zve files goes: $(grep '^Confirm Uninstall: ' "$BOX_LOG")"
    box_said "Info:" "Encrypted files (.zve) now open with the\ninstallation in:\n   $ZV2"
    box_said "Info:" "All program components have been deleted."
    [ ! -e "$ZV3" ] && [ ! -e "$APPS/zv3" ] || fail "the second installation stays"
    [ "$(python3 "$ENTRY_EXEC" "$APPS/$HANDLER" Exec | head -1)" = "$ZV2/zelvane" ] || fail "encrypted files do not open with zv2"
    grep -q "$HANDLER" "$XDG_CONFIG_HOME/mimeapps.list" || fail "no default application for encrypted files"
    ls "$XDG_DATA_HOME"/mime/packages/* >/dev/null 2>&1 || fail "the type of encrypted files went"
    [ -n "$(find "$XDG_DATA_HOME/icons" -name '*zve*' 2>/dev/null)" ] || fail "the icon of encrypted files went"
    [ "$(names_of zv2)" = "Data Zelvane|Uninstall Data Zelvane" ] || fail "the one left is named $(names_of zv2)"
    [ "$(cd "$APPS/zv2" && md5sum -- *.desktop)" = "$alone" ] || fail "the entries left differ from before the second install"
    [ "$(cd "$ZV2" && find . -type f -print0 | sort -z | xargs -0 md5sum)" = "$zv2_files" ] || fail "zv2 changed"
    tmp_empty
    ;;
display)
    fresh_home display
    before=$(home_files)
    mkdir -m 700 "$E2E_RUN/runtime"
    GONE="$E2E_RUN/runtime/wayland-gone"
    python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' "$GONE"
    number=97
    while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
    program="$ZV_BUILD_DIR/app/zelvane"
    # Each start: who, what it is given, the line it must say.
    while IFS='|' read -r who display wayland said; do
        if [ "$who" = package ]; then
            run=(sh ./ZV-Full.run) line="setup: the installer of Data Zelvane needs a desktop session: $said"
        else
            run=("$program") line="zelvane: Data Zelvane needs a desktop session: $said"
        fi
        (cd "$E2E_RUN" && exec env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} \
            ${wayland:+WAYLAND_DISPLAY=$wayland} XDG_RUNTIME_DIR="$E2E_RUN/runtime" "${run[@]}") \
            >"$E2E_RUN/said.out" 2>&1 </dev/null
        rc=$?
        echo "$who with DISPLAY=$display WAYLAND_DISPLAY=$wayland: rc $rc, said: $(cat "$E2E_RUN/said.out")"
        [ "$rc" = 1 ] || fail "$who ended with $rc: $(cat "$E2E_RUN/said.out")"
        [ "$(cat "$E2E_RUN/said.out")" = "$line" ] || fail "$who said: $(cat "$E2E_RUN/said.out")"
    done <<EOF
package|:$number||the display :$number (DISPLAY) cannot be reached: No such file or directory
program|:$number||the display :$number (DISPLAY) cannot be reached: No such file or directory
package||wayland-gone|the display wayland-gone (WAYLAND_DISPLAY) cannot be reached: Connection refused
program||wayland-gone|the display wayland-gone (WAYLAND_DISPLAY) cannot be reached: Connection refused
program|||no display was found
EOF
    [ "$(home_files)" = "$before" ] || fail "the home folder changed"
    nothing_installed
    tmp_empty
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
pass
