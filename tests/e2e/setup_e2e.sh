#!/usr/bin/env bash
# The installer from its package: the package script and its stub, the manifest read, the
# question Shift held at start asks, the second installer, the wait for the main program
# (retried and cancelled), the uninstaller's temporary copy and an uninstaller without an
# installation, and installs: new, an update with a damaged file, as an update of the
# previous release, a restore. A rejected, refused or failed install ends with code 1.
#
#   setup_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR [RECORD_FIXTURE ZVE_PROBE]
#                                     (through run_display.sh; damaged and update with --session-bus)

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

case $SCENARIO in
package)
    e2e_setup package
    private_tmp
    make_package
    [ -x "$E2E_RUN/ZV-Full.run" ] || fail "no ZV-Full.run"
    "$MANIFEST_TOOL" --check "$E2E_RUN/stage" >"$E2E_RUN/check.out" || fail "entries differ: $(cat "$E2E_RUN/check.out")"
    for entry in setup zelvane Zelvane.phf Profile.phf History.phf Help; do
        grep -q "^ok  $entry " "$E2E_RUN/check.out" || fail "the manifest lacks $entry"
    done
    (cd "$E2E_RUN" && exec sh ZV-Full.run) >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    # The wizard opens on its agreement, with no box before it; Esc there closes it without one.
    wizard_without_box() {
        kill -0 "$ZV_PID" 2>/dev/null || fail "the installer ended without showing its wizard"
        [ -z "$(find_window "Duplicate Program:")$(find_window "Debug:")" ] || fail "a box was shown"
        w=$(find_window "Quenor Installer")
        [ -n "$w" ]
    }
    try_until 60 wizard_without_box || fail "no wizard"
    wait_shown "Quenor Installer" "" 60 >/dev/null || fail "the wizard is not shown"
    screenshot "$w" setup-wizard-agreement
    press "$w" Escape
    zv_wait_exit "$ZV_PID" 60
    # The package passes on the installer's code: a rejected install is no success.
    [ "$ZV_RC" = 1 ] || fail "a rejected install ended with $ZV_RC"
    tmp_empty
    ;;
stub)
    e2e_setup stub
    private_tmp
    recorder="$E2E_RUN/recorder"
    printf '#!/bin/sh\n{ echo "cwd=$(pwd)"; echo "mode=$(stat -c %%a .)"; echo "args=$*"; echo "sfxname=$sfxname"; } >"%s"\nexit 3\n' \
        "$E2E_RUN/recorded" >"$recorder"
    chmod 755 "$recorder"
    make_package --setup "$recorder"
    (cd "$E2E_RUN/files" && sh ../ZV-Full.run F)
    rc=$?
    [ "$rc" = 3 ] || fail "the stub did not pass on the installer's code 3 but $rc"
    grep -q "^cwd=$TMPDIR/zelvane-package\.[A-Za-z0-9]*\$" "$E2E_RUN/recorded" || fail "started in: $(cat "$E2E_RUN/recorded")"
    grep -qx "mode=700" "$E2E_RUN/recorded" || fail "the folder is not private: $(cat "$E2E_RUN/recorded")"
    grep -qx "args=F" "$E2E_RUN/recorded" || fail "arguments: $(cat "$E2E_RUN/recorded")"
    grep -qx "sfxname=$E2E_RUN/ZV-Full.run" "$E2E_RUN/recorded" || fail "sfxname: $(cat "$E2E_RUN/recorded")"
    tmp_empty
    ;;
missing_field)
    e2e_setup missing_field
    private_tmp
    unpacked_setup
    # A settings record is no manifest: it lacks NUM_DISKS and the rest.
    cp "$E2E_RUN/prog/Zelvane.phf" "$TMPDIR/unpacked/SETUP.PHF"
    setup_start "$TMPDIR/unpacked" setup
    answer_box "Debug:" 60
    answer_until_end "Debug:" "$ZV_PID" 60
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "an install without a usable manifest ended with $ZV_RC"
    log=$(find "$E2E_RUN" -name Debug.txt | head -1)
    [ -n "$log" ] || fail "no Debug.txt"
    grep -q "Missing fields in PERM file" "$log" || fail "no report of the missing field in $log"
    ;;
shift)
    e2e_setup shift
    private_tmp
    make_package
    unpacked_setup
    cp "$E2E_RUN/stage/SETUP.PHF" "$TMPDIR/unpacked/"
    # Held down as the installer starts, Shift asks which system it runs on: the state comes
    # from the X server, before any window of the installer has seen a key.
    xdotool keydown shift
    setup_start "$TMPDIR/unpacked" setup
    w=$(wait_shown "Confirm:" "" 60) || {
        xdotool keyup shift
        fail "no question of the system with Shift held"
    }
    xdotool keyup shift
    screenshot "$w" setup-shift-confirm
    # Return takes the default, No: the installer stays as made for Linux, and its window
    # can be resized as on Linux only.
    press "$w" Return
    w=$(wait_shown "Quenor Installer" "" 60) || fail "no wizard after the question"
    # The Linux heading: no "Setup " in front, as on other systems.
    try_until 60 control_has_text "Quenor Installer" pVersionMsg || fail "no heading"
    case $TEXT in "New Software: Data Zelvane"*) ;; *) fail "Return changed the system: the heading is \"$TEXT\"" ;; esac
    press "$w" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "a rejected install ended with $ZV_RC"
    ;;
truncated)
    e2e_setup truncated
    private_tmp
    make_package
    size=$(stat -c %s "$E2E_RUN/ZV-Full.run")
    head -c $((size / 2)) "$E2E_RUN/ZV-Full.run" >"$E2E_RUN/short.run"
    (cd "$E2E_RUN" && sh short.run) >"$E2E_RUN/short.out" 2>"$E2E_RUN/short.err"
    rc=$?
    [ "$rc" = 1 ] || fail "a truncated package ended with $rc"
    grep -q "damaged or incomplete" "$E2E_RUN/short.err" || fail "no message: $(cat "$E2E_RUN/short.err")"
    tmp_empty
    ;;
duplicate)
    e2e_setup duplicate
    private_tmp
    make_package
    peer_start --class TpSetupForm --title "Quenor Installer"
    (cd "$E2E_RUN" && exec sh ZV-Full.run) >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    answer_box "Duplicate Program:" 60
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "a refused second install ended with $ZV_RC"
    tmp_empty
    ;;
running)
    e2e_setup running
    private_tmp
    make_package
    cp "$E2E_RUN/stage/SETUP.PHF" "$E2E_RUN/SETUP.PHF"
    unpacked_setup
    cp "$E2E_RUN/SETUP.PHF" "$TMPDIR/unpacked/"
    peer_start --class TZVMainForm --title "The Data Zelvane"
    setup_start "$TMPDIR/unpacked" setup
    # Every pass of the wait shows the box again; Return is Retry. A box is made once off
    # the screen before it is shown: only a shown one is the box the user answers.
    w=$(wait_shown "Duplicate Program:" "" 120) || fail "no box while the main program runs"
    screenshot "$w" setup-main-program-running
    press "$w" Return
    w=$(wait_shown "Duplicate Program:" "$w" 120) || fail "no second box while the main program runs"
    kill "$PEER_PID"
    wait "$PEER_PID" 2>/dev/null
    press "$w" Return
    # Once the main program has gone the wizard opens (a box that came meanwhile answered);
    # Esc closes it.
    wizard_after_boxes() {
        kill -0 "$ZV_PID" 2>/dev/null || fail "the installer ended without showing its wizard"
        local box
        box=$(xdotool search --onlyvisible --name "^Duplicate Program:\$" 2>/dev/null | head -1)
        if [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return 2>/dev/null; then
            try_until 60 window_gone_id "$box"
        fi
        w=$(xdotool search --onlyvisible --name "^Quenor Installer\$" 2>/dev/null | head -1)
        [ -n "$w" ]
    }
    try_until 120 wizard_after_boxes || fail "no wizard after the main program closed"
    press "$w" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "a rejected install ended with $ZV_RC"
    ;;
running_cancel)
    # Cancel on the box ends the install with nothing shown or changed.
    e2e_setup running_cancel
    private_tmp
    make_package
    unpacked_setup
    cp "$E2E_RUN/stage/SETUP.PHF" "$TMPDIR/unpacked/"
    peer_start --class TZVMainForm --title "The Data Zelvane"
    setup_start "$TMPDIR/unpacked" setup
    w=$(wait_shown "Duplicate Program:" "" 120) || fail "no box while the main program runs"
    press "$w" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "a cancelled install ended with $ZV_RC"
    [ -z "$(find_window "Quenor Installer")" ] || fail "the wizard came after Cancel"
    [ ! -e "$XDG_DATA_HOME/Zelvane" ] || fail "something was installed after Cancel"
    ;;
picker)
    # Browse on the folder page opens the picker where the proposed install folder lies, with
    # the hidden folders it lies below listed; Esc leaves the page as it was.
    e2e_setup picker
    private_tmp
    make_package
    (cd "$E2E_RUN" && exec sh ZV-Full.run) >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    turn_wizard_page
    click_control "Quenor Installer" pBrowseInstall
    picker_shown() { PICKER=$(xdotool search --onlyvisible --name "^Select a folder to install to:" 2>/dev/null | head -1); [ -n "$PICKER" ]; }
    try_until 60 picker_shown || fail "no folder picker"
    screenshot "$PICKER" setup-folder-picker
    press "$PICKER" Escape
    try_until 60 window_gone_id "$PICKER" || fail "the picker stayed open"
    control_text "Quenor Installer" pInstallFolder
    [ "$TEXT" = "$XDG_DATA_HOME/Zelvane" ] || fail "the install folder became \"$TEXT\""
    press "$WIZARD" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "a rejected install ended with $ZV_RC"
    tmp_empty
    ;;
nothing)
    # An uninstaller in a folder that holds no installation, started from a terminal
    # elsewhere: a box says so, nothing is removed, and it fails.
    e2e_setup nothing
    private_tmp
    mkdir -p "$E2E_RUN/apps"
    cp "$SETUP" "$E2E_RUN/apps/uninstall"
    echo "my notes" >"$E2E_RUN/apps/notes.txt"
    before=$(cd "$E2E_RUN/apps" && ls -A | sort | tr '\n' ' ')
    setup_start "$E2E_RUN/files" ../apps/uninstall
    w=$(wait_shown "Nothing to Uninstall:" "" 60) || fail "no box for an uninstaller without an installation"
    screenshot "$w" uninstall-nothing-found
    press "$w" Return
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "an uninstaller without an installation ended with $ZV_RC"
    [ "$(cd "$E2E_RUN/apps" && ls -A | sort | tr '\n' ' ')" = "$before" ] || fail "the folder changed: $(ls -A "$E2E_RUN/apps")"
    tmp_empty
    ;;
uninstall)
    e2e_setup uninstall
    private_tmp
    cp "$SETUP" "$E2E_RUN/prog/uninstall"
    setup_start "$E2E_RUN/prog" uninstall
    seen=""
    private_copy() {
        local d
        for d in "$TMPDIR"/zelvane-uninstall-*; do
            [ -d "$d" ] || continue
            if [ "$(stat -c %a "$d")" = 700 ] && [ -x "$d/uninstall" ] && cmp -s "$d/uninstall" "$SETUP"; then
                seen=$d
            fi
        done
        [ -n "$seen" ]
    }
    try_until 60 private_copy
    [ -n "$seen" ] || fail "no executable copy in a private folder below $TMPDIR"
    # The copy asks first; No leaves the program where it is, and the uninstaller started
    # here waits for its copy and tells that nothing was removed.
    w=$(wait_shown "Confirm Uninstall:" "" 60) || fail "the copy did not ask to confirm the uninstall"
    kill -0 "$ZV_PID" 2>/dev/null || fail "the uninstaller ended before its copy was answered"
    press "$w" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 1 ] || fail "an uninstall declined ended with $ZV_RC"
    # The copy removes its own folder when it ends.
    try_until 60 test ! -d "$seen"
    [ ! -d "$seen" ] || fail "the temporary copy's folder stays"
    [ -x "$E2E_RUN/prog/zelvane" ] || fail "the program was removed after No"
    ;;
install)
    e2e_setup install
    private_tmp
    make_package
    inst="$XDG_DATA_HOME/Zelvane"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    [ -d "$inst" ] || fail "nothing installed in $inst ($(cat "$E2E_RUN/setup.out"))"
    check_installed "$inst"
    for f in zelvane uninstall; do [ -x "$inst/$f" ] || fail "$f is not executable"; done
    for f in Zelvane.phf Profile.phf History.phf Ntru.bkey Ntru.vkey; do
        [ "$(stat -c %a "$inst/$f")" = 600 ] || fail "$f has mode $(stat -c %a "$inst/$f")"
    done
    cmp -s "$inst/ZV-Full.run" "$E2E_RUN/ZV-Full.run" || fail "the package is not kept as ZV-Full.run"
    [ ! -e "$inst/SETUP.PHF" ] && [ ! -e "$inst/setup" ] || fail "the manifest or the installer itself was installed"
    diff -r "$E2E_RUN/stage/Help" "$inst/Help" >/dev/null || fail "the help pages differ"
    [ "$(stat -c %a "$inst")" = 700 ] || fail "the program folder is not private"
    tmp_empty
    # Another user's installation has a key pair of its own.
    user_home "$E2E_RUN/other"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    [ -f "$XDG_DATA_HOME/Zelvane/Ntru.vkey" ] || fail "no key pair in the second installation"
    ! cmp -s "$XDG_DATA_HOME/Zelvane/Ntru.vkey" "$inst/Ntru.vkey" || fail "two installations share a private key"
    user_home "$E2E_RUN/home"
    # The installed program starts, reads its settings and asks for the master password.
    (cd "$inst" && exec ./zelvane) >>"$E2E_RUN/zelvane.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    wait_window "User Authorization:" 60 >/dev/null || fail "the installed program showed no first window: $(cat "$E2E_RUN/zelvane.out")"
    ;;
damaged)
    # An update package with one damaged file, run as the user runs it: nothing of the
    # installation is replaced, converted or backed up, the box names the package's file,
    # and the package fails.
    e2e_setup damaged
    private_tmp
    read_boxes
    make_package
    inst="$XDG_DATA_HOME/Zelvane"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    "$SOURCE_DIR/scripts/package" --update --build "$ZV_BUILD_DIR" --stage "$E2E_RUN/ustage" \
        --out "$E2E_RUN/good.run" >>"$E2E_RUN/package.out" 2>&1 || fail "no update package: $(cat "$E2E_RUN/package.out")"
    # The same update, its program changed after the manifest was written: the package's own
    # stub with the changed files behind it.
    printf 'changed' >>"$E2E_RUN/ustage/zelvane"
    echo "newer help" >>"$E2E_RUN/ustage/Help/contents.htm"
    "$MANIFEST_TOOL" --check "$E2E_RUN/ustage" >/dev/null 2>&1 && fail "the change went unnoticed by the manifest"
    n=$(awk '/^__ZELVANE_ARCHIVE__$/ { print NR; exit }' "$E2E_RUN/good.run")
    head -n "$n" "$E2E_RUN/good.run" >"$E2E_RUN/ZV-UPGRADE.run"
    (cd "$E2E_RUN/ustage" && tar -cf - -- *) | gzip >>"$E2E_RUN/ZV-UPGRADE.run"
    tree_of() { (cd "$inst" && find . -printf '%p %m\n' | sort && find . -type f -print0 | sort -z | xargs -0 md5sum); }
    before=$(tree_of)
    : >"$BOX_LOG"
    SHOT_OF="Damaged Package:" SHOT_NAME=setup-damaged-package
    run_package "$E2E_RUN/ZV-UPGRADE.run" "Damaged Package:"
    [ "$ZV_RC" = 1 ] || fail "an update with a damaged file ended with $ZV_RC"
    [ "$BOXES" = "|Damaged Package:" ] || fail "boxes: $BOXES: $(cat "$BOX_LOG")"
    [ -n "${SHOT:-}" ] && [ -f "$SHOT" ] || fail "no screenshot of the box"
    # The box names the package's file as the package names it, and says nothing changed.
    grep -qxF "Damaged Package: File: zelvane\\nof the package ZV-UPGRADE.run\\nhas been damaged.\\n\\nNothing was installed: the installation is unchanged.\\n\\nObtain another copy of the package:\\nby downloading it from:  www.zelvane.example\\nor by calling Quenor Software at:\\n    +1 555 0142" "$BOX_LOG" ||
        fail "the box does not name the damaged file: $(cat "$BOX_LOG")"
    ! grep -qF "$TMPDIR" "$BOX_LOG" || fail "a box names the unpack folder: $(cat "$BOX_LOG")"
    after=$(tree_of)
    [ "$before" = "$after" ] || fail "the installation changed: $(diff <(echo "$before") <(echo "$after"))"
    [ ! -e "$inst/OldVersion" ] || fail "OldVersion was made"
    tmp_empty
    ;;
update)
    e2e_setup update
    private_tmp
    read_boxes
    inst="$XDG_DATA_HOME/Zelvane"
    # An installation of the previous release: its program and uninstaller, the user's
    # records in that release's layouts, the user's key pair and the help pages.
    mkdir -p "$inst/Help"
    printf '#!/bin/sh\necho previous\n' >"$inst/zelvane"
    chmod 700 "$inst/zelvane"
    cp "$SETUP" "$inst/uninstall"
    cp "$E2E_RUN/prog/Ntru.bkey" "$E2E_RUN/prog/Ntru.vkey" "$inst/"
    echo "previous help" >"$inst/Help/contents.htm"
    "$RECORD_FIXTURE" previous "$inst" || fail "cannot write the previous release's records"
    mkdir "$E2E_RUN/before"
    cp "$inst"/*.phf "$inst"/Ntru.* "$E2E_RUN/before/"
    "$SOURCE_DIR/scripts/package" --update --build "$ZV_BUILD_DIR" --stage "$E2E_RUN/stage" \
        --out "$E2E_RUN/ZV-UPGRADE.run" >>"$E2E_RUN/package.out" 2>&1 || fail "no update package: $(cat "$E2E_RUN/package.out")"
    install_package "$E2E_RUN/ZV-UPGRADE.run" "$DONE_BOX"
    grep -qxF "Quenor Installer Software Update: Data Zelvane  V 1.05" "$WIZARD_LOG" ||
        fail "the wizard does not announce the update: $(cat "$WIZARD_LOG")"
    # The previous version was found: no version question, nothing reported, all copied.
    case $BOXES in *"No Previous Version:"* | *"Old Version:"* | *"Info:"* | *"Debug:"*)
        fail "boxes: $(cat "$BOX_LOG")" ;;
    esac
    grep -q "^Setup has completed successfully\. The file: ZV-UPGRADE.run (which you downloaded)" "$BOX_LOG" ||
        fail "the closing box does not report a complete update: $(cat "$BOX_LOG")"
    # The records before the update are kept as they were.
    for f in Zelvane.phf Profile.phf History.phf Ntru.bkey; do
        cmp -s "$inst/OldVersion/$f" "$E2E_RUN/before/$f" || fail "OldVersion does not hold the previous $f"
    done
    # The records are in the package's layouts and keep the user's values; a field new in
    # this release has the package's start value, one it dropped is gone.
    field() { "$RECORD_FIXTURE" field "$inst/$1" "$2" 2>>"$E2E_RUN/fields.err"; }
    for check in "Zelvane.phf VERSION_NUM 1.05" "Zelvane.phf IDLE_TIME 45" "Zelvane.phf ERASE_PASSES 5" \
        "Zelvane.phf KEYSBACKEDUP 1" "Zelvane.phf LAST_BACKUP 20260101" "Zelvane.phf FILE_IDLE 10" \
        "Profile.phf NAME Ann Example" "Profile.phf EMAIL ann@example.org" "Profile.phf TEL# 555 0100" \
        "Profile.phf SMTP_PORT 0"; do
        read -r file name value <<<"$check"
        got=$(field "$file" "$name") || fail "$file lacks $name: $(cat "$E2E_RUN/fields.err")"
        [ "$got" = "$value" ] || fail "$file: $name is \"$got\", not \"$value\""
    done
    field Zelvane.phf EXTRA_FOLDER >/dev/null || fail "the settings lack the new EXTRA_FOLDER"
    ! field Profile.phf FAX# >/dev/null || fail "the profile still has the dropped FAX#"
    "$ZVE_PROBE" history "$inst/History.phf" >"$E2E_RUN/history.out" || fail "cannot read the history"
    [ "$(cat "$E2E_RUN/history.out")" = "$(printf 'KA Ann_Example\nfA /home/ann/letter.txt')" ] ||
        fail "the history is not the user's: $(cat "$E2E_RUN/history.out")"
    # The user's keys stay; the program, the help pages and the uninstaller are the package's.
    for f in Ntru.bkey Ntru.vkey; do cmp -s "$inst/$f" "$E2E_RUN/before/$f" || fail "$f was replaced"; done
    cmp -s "$inst/zelvane" "$E2E_RUN/stage/zelvane" || fail "the program was not updated"
    diff -r "$E2E_RUN/stage/Help" "$inst/Help" >/dev/null || fail "the help pages were not updated"
    # The uninstaller keeps the one name the user is told to run.
    [ -x "$inst/uninstall" ] && [ ! -e "$inst/un-install" ] || fail "the new uninstaller does not keep its name"
    cmp -s "$inst/uninstall" "$E2E_RUN/stage/setup" || fail "the uninstaller was not updated"
    cmp -s "$inst/ZV-UPGRADE.run" "$E2E_RUN/ZV-UPGRADE.run" || fail "the package is not kept as ZV-UPGRADE.run"
    [ ! -e "$inst/NEWFILE.PHF" ] || fail "a conversion's temporary file was left"
    tmp_empty
    # The updated program reads its converted settings and shows its first window.
    (cd "$inst" && exec ./zelvane) >>"$E2E_RUN/zelvane.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    wait_window "User Authorization:" 60 >/dev/null || fail "the updated program showed no first window: $(cat "$E2E_RUN/zelvane.out")"
    ;;
restore)
    e2e_setup restore
    private_tmp
    make_package
    # A backup of another installation, with the package beside it.
    user_home "$E2E_RUN/other"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    mkdir "$E2E_RUN/backup"
    cp "$XDG_DATA_HOME/Zelvane"/*.phf "$XDG_DATA_HOME/Zelvane"/Ntru.* "$E2E_RUN/backup/"
    cp "$E2E_RUN/ZV-Full.run" "$E2E_RUN/backup/"
    user_home "$E2E_RUN/home"
    inst="$XDG_DATA_HOME/Zelvane"
    install_package "$E2E_RUN/ZV-Full.run" "$DONE_BOX"
    cmp -s "$inst/Ntru.vkey" "$E2E_RUN/backup/Ntru.vkey" && fail "the two installations share a key before the restore"
    # Installing over an install reads the history it made, and today reports an invalid
    # date in its first record ("Info:"), which is answered.
    install_package "$E2E_RUN/backup/ZV-Full.run" "$DONE_BOX|Info:"
    for f in Ntru.bkey Ntru.vkey Profile.phf; do
        cmp -s "$inst/$f" "$E2E_RUN/backup/$f" || fail "$f was not restored from the backup"
    done
    [ -f "$inst/OldVersion/Ntru.bkey" ] || fail "the keys from before the restore are not in OldVersion"
    # The record files carry the backup's records in the package's layout; the programs
    # are the package's.
    cmp -s "$inst/zelvane" "$E2E_RUN/stage/zelvane" || fail "the program was not installed"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
