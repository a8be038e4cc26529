#!/usr/bin/env bash
# A user's journeys through the real program, from its start to its close: a new user's
# first start, a change of the settings that the next start keeps, a backup and its help, a file
# handed to the running program by a second start, and the balloons of the settings and the
# decrypt dialog, which leave in sight what the user reads beside them, and the start after a
# decrypt into a folder was cut off while the user went on working in it.
#
#   journey_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)

SCENARIO=$1
shift
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

USER_NAME="Ada Lovelace"
KEY_BASE="Ada-Lovelace-1"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Asks a window to close as its close box would.
close_window() {
    python3 "$(dirname "$0")/close_window.py" "$1" || fail "cannot ask window $1 to close"
}

# Clicks a control of the main window by its name; it waits until the control is shown (the
# buttons come once the verse splash has gone).
click_main() {
    click_control "The Data Zelvane" "$1"
}

# A new user's start: the master password picked and confirmed, the advice to keep it
# answered when it comes; MAIN is the main window, MAIN_AT when it appeared (ms).
pick_password() {
    local w
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login at the first start"
    log_in "$w"
    w=$(wait_other_window "User Authorization:" "$w" 60) || fail "no confirmation asked"
    log_in "$w"
    advice_then_main
    MAIN_AT=$(now_ms)
}

# A later start: the stored master password.
log_in_again() {
    local w
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login at the next start"
    log_in "$w"
    MAIN=$(wait_shown "The Data Zelvane" "" 60) || fail "the stored master password was not accepted"
}

# A first start up to the buttons, the user named and the sample pair made the user's.
first_start() {
    pick_password
    first_run_settings "$USER_NAME" "$ADVICE"
}

# The settings dialog through the gear button.
open_settings() {
    click_main GearBtn
    SETTINGS=$(wait_shown "Settings:" "" 60) || fail "the gear button opened no settings dialog"
}

# The archive mark of each file named, as the probe reads it; fails for a marked one.
marks_clear() {
    local f state
    for f in "$@"; do
        state=$("$PROBE" archive "$f") || fail "cannot read the archive mark of $f"
        [ "$state" = clear ] || fail "$f is still marked for backup"
    done
}

# The balloon of the window WIN titled TITLE, as a screenshot NAME, and the controls named
# after it: each shown, and none under the balloon's box (its text and margin). A balloon
# that went before the run had looked at them all (a busy machine) is brought back by AGAIN,
# a command that repeats what made it, and looked at again.
balloon_clear_of() {
    local win=$1 title=$2 name=$3 again=$4 c try bl bt bw bh l t w h rc
    shift 4
    for ((try = 0; try < 3; try++)); do
        if [ "$try" -gt 0 ]; then
            $again
            wait_balloon "$title" 60000 || fail "the balloon did not come back"
        fi
        control_rect "$title" pBalloonText 10
        read -r bl bt bw bh <<<"$RECT"
        local L=$((bl - 8)) T=$((bt - 8)) R=$((bl + bw + 8)) B=$((bt + bh + 8)) hidden=""
        screenshot "$win" "$name"
        for c in "$@"; do
            RECT=$("$ZV_AUTOMATION_PEER" --title "$title" --rect "$c" 2>/dev/null)
            rc=$?
            [ "$rc" = 4 ] && { hidden="$hidden $c"; continue; }
            [ "$rc" = 0 ] || fail "cannot find $c of \"$title\" (status $rc)"
            read -r l t w h <<<"$RECT"
            if [ "$l" -lt "$R" ] && [ $((l + w)) -gt "$L" ] && [ "$t" -lt "$B" ] && [ $((t + h)) -gt "$T" ]; then
                fail "the balloon ($bl $bt $bw $bh) covers $c ($RECT) of \"$title\""
            fi
        done
        # What was looked at while the balloon showed is what the user saw beside it.
        balloon_shown "$title" || continue
        [ -z "$hidden" ] || fail "hidden while the balloon shows in \"$title\":$hidden"
        return 0
    done
    fail "the balloon went each time before the run saw what lies beside it"
}

# Empties the box BOX of the window WIN titled TITLE and types TEXT into it.
retype() {
    click_control "$2" "$3" --double
    xdotool key ctrl+a BackSpace
    type_into "$1" "$4"
    wait_text "$2" "$3" "$4"
}

case $SCENARIO in
first_start)
    e2e_setup first_start
    pick_password
    # The start screen: the maker's logo and slogan over the verse.
    screenshot "$MAIN" journey-splash
    # The verse splash stays its interval (two seconds or more) before the first run asks for
    # the name. Its timer starts when the main window first shows, which MAIN_AT sees only
    # after the advice box is answered, so on a busy machine part of the interval is already
    # gone: a second is what the run can be sure to see.
    SETTINGS=$(wait_shown "Settings:" "" 60) || fail "no settings dialog at the first start"
    shown=$(($(now_ms) - MAIN_AT))
    [ "$shown" -ge 1000 ] || fail "the splash was up for $shown ms only"
    first_run_settings "$USER_NAME" "$ADVICE"
    for f in "$KEY_BASE.bkey" "${KEY_BASE}_vkey.zve"; do
        [ -f "$E2E_RUN/prog/$f" ] || fail "no $f: $(ls "$E2E_RUN/prog")"
    done
    for f in Ntru.bkey Ntru.vkey "$KEY_BASE.vkey"; do
        [ ! -e "$E2E_RUN/prog/$f" ] || fail "$f is left in the program folder"
    done
    # The buttons: "Encrypt File" opens its file dialog.
    screenshot "$MAIN" journey-main-window
    click_main EFile
    picker=$(wait_shown "Choose a file to encrypt:" "" 60) || fail "the buttons did not come"
    press "$picker" Escape
    wait_gone "Choose a file to encrypt:" 60
    # Closing offers the first backup; declining it ends the program.
    close_window "$MAIN"
    offer=$(wait_shown "Confirm Backup:" "" 60) || fail "no backup offered on closing"
    screenshot "$offer" journey-backup-offer
    press "$offer" Escape
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    ;;
settings_idle)
    e2e_setup settings_idle
    first_start
    open_settings
    screenshot "$SETTINGS" journey-settings
    # The idle time's minute box: 45 minutes.
    click_control "Settings:" pMinute --double
    xdotool key ctrl+a BackSpace
    type_into "$SETTINGS" "45"
    wait_text "Settings:" pMinute 45
    xdotool key Return
    wait_gone "Settings:" 60 "Save did not close the settings"
    wait_setting "$E2E_RUN/prog/Zelvane.phf" IDLE_TIME 45
    kill "$ZV_PID"; wait "$ZV_PID" 2>/dev/null
    # The next start shows the new value: saving its dialog unchanged keeps 45.
    log_in_again
    "$PROBE" setting "$E2E_RUN/prog/Zelvane.phf" IDLE_TIME >/dev/null || fail "cannot read the settings"
    open_settings
    wait_text "Settings:" pMinute 45
    press "$SETTINGS" Return
    wait_gone "Settings:" 60 "Save did not close the settings"
    wait_setting "$E2E_RUN/prog/Zelvane.phf" IDLE_TIME 45
    ;;
backup_link)
    # The common creation mask: the copies of keys and records are the user's alone all the same.
    umask 022
    e2e_setup backup_link
    # The desktop's URL opener, replaced by one that notes what it was asked to open.
    mkdir -p "$E2E_RUN/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$E2E_RUN/opened" >"$E2E_RUN/bin/xdg-open"
    chmod 755 "$E2E_RUN/bin/xdg-open"
    export PATH="$E2E_RUN/bin:$PATH"
    first_start
    e2e_side_folder backup
    target=$SIDE
    # The "Backup" link, the last of the links below the buttons.
    click_main Backup
    dialog=$(wait_shown "Confirm Backup:" "" 60) || fail "the Backup link opened no backup dialog"
    screenshot "$dialog" journey-backup-dialog
    # F1 opens the help page at the backup's topic.
    press "$dialog" F1
    wait_file "$E2E_RUN/opened" 60 -s
    grep -qx "file://.*/prog/Help/contents\.htm#145" "$E2E_RUN/opened" ||
        fail "F1 asked to open: $(cat "$E2E_RUN/opened")"
    # A click into the folder box opens the folder picker, as "Browse..." does.
    click_control "Confirm Backup:" pFolder
    picker=$(wait_shown "Choose a folder to backup to:" "" 60) || fail "no folder picker"
    type_into "$picker" "$target"
    # Enter opens the folder typed; the next Enter chooses the folder that is open.
    for ((i = 0; i < 3; i++)); do
        xdotool key Return
        try_until 5 window_not_shown "Choose a folder to backup to:" && break
    done
    wait_gone "Choose a folder to backup to:" 60 "the folder picker stayed open"
    # OK. A folder on the program's own drive is warned about once a run; the second OK goes
    # on, and the backup ends with its confirmation, once the files are there.
    box=$ADVICE
    for ((i = 0; i < 2; i++)); do
        click_control "Confirm Backup:" pOk
        box=$(wait_shown "Info:" "$box" 120) || fail "no box after the backup's OK"
        done_now=$(find "$target" -type f | head -1)
        press "$box" Return
        [ -n "$done_now" ] && break
        wait_gone "Info:" 60 "the warning stayed open"
    done
    [ "$i" = 1 ] || fail "the backup went ahead without the warning about the program's drive"
    wait_gone "Confirm Backup:" 60 "the backup dialog stayed open"
    # Every key and record file of the program folder is in the backup, and no longer marked
    # as changed since the last one.
    for f in Zelvane.phf Profile.phf History.phf "$KEY_BASE.bkey" "${KEY_BASE}_vkey.zve"; do
        copy=$(find "$target" -name "$f" | head -1)
        [ -n "$copy" ] || fail "the backup lacks $f: $(find "$target")"
        [ "$(stat -c %a "$copy")" = 600 ] || fail "the backup's $f is readable by others: $(stat -c %a "$copy")"
        marks_clear "$E2E_RUN/prog/$f"
    done
    for f in "$KEY_BASE.bkey" "${KEY_BASE}_vkey.zve" History.phf; do
        cmp -s "$(find "$target" -name "$f" | head -1)" "$E2E_RUN/prog/$f" || fail "the backup's $f differs"
    done
    ;;
balloons)
    e2e_setup balloons
    make_sample_container 'Zq7#mK2p!Xw9'
    pick_password
    SETTINGS=$(wait_shown "Settings:" "" 60) || fail "no settings dialog at the first start"
    # The first run's balloon asks for the name, beside the idle times the user may set first.
    wait_balloon "Settings:" 20000 || fail "no balloon asks for the name at the first run"
    # Save with no name asks for it again, in the same balloon.
    save_settings() { press "$SETTINGS" Return; }
    balloon_clear_of "$SETTINGS" "Settings:" journey-balloon-first-run-name save_settings \
        pName Hour pHour Minute pMinute CloseProgIdle FileHour pFileHour FileMinute pFileMinute
    # Another number of idle minutes: the hours box keeps its 0 on the way.
    wait_text "Settings:" pHour 0
    click_control "Settings:" pMinute --double
    xdotool key ctrl+a BackSpace
    wait_text "Settings:" pMinute ""
    control_text "Settings:" pHour
    [ "$TEXT" = 0 ] || fail "the hours box holds \"$TEXT\" once the minutes are emptied"
    type_into "$SETTINGS" 45
    wait_text "Settings:" pMinute 45
    wait_text "Settings:" pHour 0
    screenshot "$SETTINGS" journey-settings-hours-kept
    first_run_settings "$USER_NAME" "$ADVICE"
    # The file dialogs' idle time as long as the program's: the balloon that refuses it leaves
    # the master password's row in sight.
    open_settings
    # Save stands where it stood before the balloon, from the dialog's first show.
    control_rect "Settings:" pOk
    save_at=$RECT
    retype "$SETTINGS" "Settings:" pFileMinute 45
    press "$SETTINGS" Return
    wait_balloon "Settings:" 20000 || fail "no balloon refused the file dialogs' idle time"
    control_rect "Settings:" pOk
    [ "$RECT" = "$save_at" ] || fail "Save moved from $save_at to $RECT when the balloon showed"
    echo "Save at $RECT before and with the balloon"
    control_text "Settings:" pBalloonText
    echo "the idle time's balloon: $TEXT"
    balloon_clear_of "$SETTINGS" "Settings:" journey-balloon-idle-time save_settings \
        pMasterPw Label1 pName Hour pHour Minute pMinute CloseProgIdle FileHour pFileHour FileMinute pFileMinute pOk
    press "$SETTINGS" Escape
    wait_gone "Settings:" 60 "Escape did not close the settings"
    # The decrypt dialog: a wrong key, then a short one; each balloon leaves the kind of
    # decryption and the algorithms in sight.
    pick_from_main decrypt "$SAMPLE"
    for key in Wrong-key-42 short; do
        # The key box hides what it holds: the run waits until the dialog has taken the keys.
        click_control "Decrypt A File:" pPassword
        xdotool key ctrl+a BackSpace
        type_into "$DIALOG" "$key"
        wait_settled "Decrypt A File:" pOk
        press "$DIALOG" Return
        wait_balloon "Decrypt A File:" 60000 || fail "no balloon for the key $key"
        control_text "Decrypt A File:" pBalloonText
        echo "the key $key: $TEXT"
        decrypt_again() { press "$DIALOG" Return; }
        balloon_clear_of "$DIALOG" "Decrypt A File:" "journey-balloon-decrypt-$key" decrypt_again \
            pFromName DecryptionType Label2 pPassword
        try_until 60 balloon_gone "Decrypt A File:" || fail "the balloon for the key $key stayed"
    done
    press "$DIALOG" Escape
    wait_gone "Decrypt A File:" 60
    # Encrypting to a public key before the keys are backed up: the balloon that asks for the
    # backup shows in the room the dialog keeps for it, and Encrypt File stays where it was.
    printf 'to a public key\n' >"$E2E_RUN/files/public.txt"
    pick_from_main encrypt "$E2E_RUN/files/public.txt"
    click_control "Encrypt A File:" pAsymmetricKey
    wait_settled "Encrypt A File:" pOk
    control_rect "Encrypt A File:" pOk
    encrypt_at=$RECT
    screenshot "$DIALOG" journey-encrypt-public-key
    click_control "Encrypt A File:" pOk
    wait_balloon "Encrypt A File:" 20000 || fail "no balloon asks for the backup"
    control_rect "Encrypt A File:" pOk
    [ "$RECT" = "$encrypt_at" ] || fail "Encrypt File moved from $encrypt_at to $RECT when the balloon showed"
    echo "Encrypt File at $RECT before and with the balloon"
    screenshot "$DIALOG" journey-encrypt-backup-balloon
    press "$DIALOG" Escape
    wait_gone "Encrypt A File:" 60
    ;;
handover_decrypt)
    e2e_setup handover_decrypt
    first_start
    first=$ZV_PID
    printf 'handed over\n' >"$E2E_RUN/files/handed.txt"
    "$PROBE" encrypt "$E2E_RUN/files/handed.txt" 'Zq7#mK2p!Xw9' >/dev/null || fail "cannot make the file to hand over"
    handed=$(ls "$E2E_RUN"/files/*.zve | head -1)
    [ -f "$handed" ] || fail "no encrypted file to hand over: $(ls "$E2E_RUN/files")"
    # A second start with the file hands it to the first and ends.
    zv_start "$handed"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    # The first opens the decrypt dialog on it in its start-file mode: no file picker first.
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the handed file opened no decrypt dialog"
    no_window "Choose a file to decrypt:"
    screenshot "$dialog" journey-handed-decrypt
    press "$dialog" Escape
    wait_gone "Decrypt A File:" 60
    kill -0 "$first" 2>/dev/null || fail "the first copy ended with the dialog"
    ;;
cut_off_merge)
    e2e_setup cut_off_merge
    first_start
    kill "$ZV_PID"; wait "$ZV_PID" 2>/dev/null
    # A folder encrypted, changed since, and decrypted back into by a run killed half way:
    # a.txt and notes.txt are in, sub/ is not.
    album="$E2E_RUN/files/Album"
    mkdir -p "$album/sub"
    printf 'new a' >"$album/a.txt"
    printf 'new notes' >"$album/notes.txt"
    printf 'a photo' >"$album/sub/photo.txt"
    "$PROBE" encrypt "$album" 'Zq7#mK2p!Xw9' >/dev/null || fail "cannot encrypt the folder"
    rm -r "$album/a.txt" "$album/sub"
    printf 'my notes' >"$album/notes.txt"
    "$PROBE" cut-merge "$album.zve" 'Zq7#mK2p!Xw9' 3 >/dev/null 2>&1
    [ "$(cat "$album/notes.txt")" = "new notes" ] || fail "the merge was not cut off half way: $(ls -A "$album")"
    # The user works on in the half-merged folder before the next start.
    printf '\nmy line' >>"$album/a.txt"
    # The start puts back what is as the decrypt left it and keeps what the user changed
    # before it asks for the master password; it says which is which, naming the user's
    # folder and files, only once the password was given.
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login"
    no_window "Info:"
    [ "$(cat "$album/notes.txt")" = "my notes" ] || fail "not put back before the login: $(cat "$album/notes.txt")"
    log_in "$w"
    box=$(wait_shown "Info:" "" 60) || fail "the start did not tell of the cut-off decrypt after the login"
    screenshot "$box" journey-cut-off-merge
    press "$box" Return
    wait_window "The Data Zelvane" 60 >/dev/null || fail "no main window after the box"
    [ "$(cat "$album/a.txt")" = "$(printf 'new a\nmy line')" ] || fail "the user's line was lost: $(cat "$album/a.txt")"
    [ "$(cat "$album/notes.txt")" = "my notes" ] || fail "the user's notes are not back: $(cat "$album/notes.txt")"
    [ ! -e "$album/sub" ] || fail "what the decrypt had added is still there"
    for f in "$album"/.zelvane-unzip-*; do
        [ ! -e "$f" ] || fail "the private folder stays: $f"
    done
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
