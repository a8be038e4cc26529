#!/usr/bin/env bash
# Nothing of the user's is readable by others: a first start, an encryption and a change of
# the master password under the common creation mask 022, then a normal close. Afterwards
# no file the program wrote in its folder or in its state folders has a group or other
# bit, the runtime folder holds nothing of the ended process, and the toolkit's settings
# file holds no folder of the user's.
#
#   private_files_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

NEW_PASSWORD="Hs4Pw8Rt2Yc6Vn3Jk9Qa"

umask 022
e2e_setup private_files
# The records as an older version left them: readable by everyone. The program makes them
# the user's alone when it saves them.
chmod 644 "$E2E_RUN"/prog/*.phf
# Typed into the file dialog key by key: letters outside ASCII are left to the runs that
# do not type them, since xdotool types them through a keymap it changes as it goes.
source_file="$E2E_RUN/files/Report 2026.txt"
printf 'the user'"'"'s clear text\n' >"$source_file"

first_start_to_main
pick_from_main encrypt "$source_file"
type_into "$DIALOG" "$SECRET"
xdotool key Return
result_box=$(wait_shown "Info:" "$WARNING" 60) || fail "no result box"
click_ok "$result_box"
box=$(wait_shown "Info:" "$result_box" 60) || fail "no lost-key box"
click_ok "$box"
try_until 60 eval '[ -z "$(find_window "Encrypt A File:")" ]' || fail "the encrypt dialog stayed"
try_until 60 test -f "$E2E_RUN/files/Report 2026_txt.zve" || fail "no encrypted file: $(ls "$E2E_RUN/files")"

# A new master password from the settings dialog.
click_control "The Data Zelvane" GearBtn
settings=$(wait_shown "Settings:" "" 60) || fail "the gear button opened no settings dialog"
screenshot "$settings" private-files-settings
click_control "Settings:" pMasterPw
w=$(wait_shown "User Authorization:" "" 60) || fail "no login for the new master password"
PASSWORD=$NEW_PASSWORD log_in "$w"
w2=$(wait_shown "User Authorization:" "$w" 60) || fail "the new master password was not asked again"
PASSWORD=$NEW_PASSWORD log_in "$w2"
try_until 60 window_gone_id "$w2" || fail "the confirmation stayed open"
# The advice to keep the new password, when it comes.
# (Not the lost-key box answered above, which a loaded machine may still show a moment.)
if advice=$(wait_shown "Info:" "$box" 60 2>/dev/null); then
    press "$advice" Return
    try_until 60 window_gone_id "$advice" || fail "the advice box stayed after Return"
fi
wait_shown "Settings:" "" 60 >/dev/null || fail "the settings dialog went with the new password"
# Save is clicked, not keyed: on a loaded machine a key can reach the balloon or a box that is
# just coming. Save reports the private keys it put under the new password in a box of its
# own, which may come after the advice or in its place.
info_shown() { [ -n "$(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null)" ]; }
saved() {
    window_not_shown "Settings:" && return 0
    local report
    report=$(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null | head -1)
    if [ -n "$report" ]; then
        press "$report" Return
        try_until 60 window_gone_id "$report"
        return 1
    fi
    click_control "Settings:" pOk
    try_until 60 eval 'window_not_shown "Settings:" || info_shown'
    return 1
}
try_until 120 saved || fail "Save did not close the settings after 120 s"

# A normal close: the offered backup is declined. The backup is offered only once the start
# has finished (the buttons shown, the splash gone): a close asked before would offer none.
control_rect "The Data Zelvane" EFile 60
python3 "$(dirname "$0")/close_window.py" "$MAIN" || fail "cannot ask the main window to close"
offer=$(wait_shown "Confirm Backup:" "" 60) || fail "no backup offered on closing"
press "$offer" Escape
zv_wait_exit "$ZV_PID" 60
[ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"

# What the program wrote: everything in its folder but what was installed with it (the
# program, its help and its picture), and everything in its state folders.
open=$(
    find "$E2E_RUN/prog" -mindepth 1 \( -path "$E2E_RUN/prog/zelvane" -o -path "$E2E_RUN/prog/Help" -o \
        -path "$E2E_RUN/prog/quenor.jpg" \) -prune \
        -o ! -type l -perm /077 -print
    for state in "$XDG_CONFIG_HOME/zelvane" "$HOME/.local/state/zelvane" "$XDG_RUNTIME_DIR/zelvane"; do
        [ -e "$state" ] && find "$state" ! -type l -perm /077 -print
    done
)
[ -z "$open" ] || fail "readable or writable by others: $(for f in $open; do stat -c '%A %n' "$f"; done)"
for f in Zelvane.phf Profile.phf History.phf; do
    [ "$(stat -c %a "$E2E_RUN/prog/$f")" = 600 ] || fail "$f is $(stat -c %a "$E2E_RUN/prog/$f"), not 600"
done
left=$(ls -A "$XDG_RUNTIME_DIR/zelvane" 2>/dev/null)
[ -z "$left" ] || fail "the ended program left in the runtime folder: $left"
if [ -f "$XDG_CONFIG_HOME/QtProject.conf" ]; then
    ! grep -qF "$E2E_RUN" "$XDG_CONFIG_HOME/QtProject.conf" || fail "the toolkit keeps the user's folders: $(cat "$XDG_CONFIG_HOME/QtProject.conf")"
fi

# The change of password took: the next start opens with the new one.
zv_start
w=$(wait_window "User Authorization:" 60) || fail "no login at the next start"
PASSWORD=$NEW_PASSWORD log_in "$w"
wait_shown "The Data Zelvane" "" 60 >/dev/null || fail "the new master password was not accepted"
pass
