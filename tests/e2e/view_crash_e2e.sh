#!/usr/bin/env bash
# The program killed while a decrypted copy is open in View/Edit, and started again: the
# next start finishes the run (the copy encrypted again when it was changed, erased when
# not), says so in a box that names the encrypted file, and leaves no work folder; the
# start after that has nothing left to finish.
#
#   view_crash_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)
#
# SCENARIO: view (the viewer only reads the copy) or edit (it writes the copy at once).

SCENARIO=$1
shift
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

case $SCENARIO in
view | edit) ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

# Logs in with the stored master password; LOGIN_BOX is the box shown after it, "" when the
# main window came without one (a report comes before the main window).
box_or_main() {
    LOGIN_BOX=$(xdotool search --onlyvisible --name "^Info:\$" 2>/dev/null | head -1)
    [ -n "$LOGIN_BOX" ] || window_shown "The Data Zelvane"
}
log_in_again() {
    local w
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login at the next start"
    log_in "$w"
    try_until 60 box_or_main || fail "neither a box nor the main window after the login"
}

e2e_setup "view_crash_$SCENARIO"
# The desktop of this run: text files open in a script that notes its start and stays open.
viewer="$E2E_RUN/viewer.sh"
viewer_log="$E2E_RUN/viewer.log"
cat >"$viewer" <<SCRIPT
#!/bin/sh
echo "ran \$\$ \$1" >>"$viewer_log"
[ "$SCENARIO" = edit ] && printf 'second draft\n' >"\$1"
exec sleep 120
SCRIPT
chmod 700 "$viewer"
use_text_viewer "\"$viewer\""
make_sample_container "$SECRET"
encrypted=$SAMPLE
before=$(hex_of_file "$encrypted")

first_start_view_edit "$encrypted" "$SECRET"
try_until 60 test -s "$viewer_log"
read -r _ viewer_pid copy <"$viewer_log" 2>/dev/null || fail "the viewer never started"
[ -f "$copy" ] || fail "the viewer got no copy: $copy"
case $copy in "$XDG_RUNTIME_DIR"/*) ;; *) fail "the copy lies outside the private runtime folder: $copy" ;; esac
work_folder=$(dirname "$copy")
# The viewer runs: the dialog waits for it.
[ -n "$(find_window "Decrypt A File:")" ] || fail "the decrypt dialog did not wait for the viewer"

# Killed during the wait; the viewer goes too, as after a crash of the session.
kill -9 "$ZV_PID"
zv_wait_exit "$ZV_PID" 60
kill "$viewer_pid" 2>/dev/null
[ -d "$work_folder" ] || fail "the work folder went with the killed program"

log_in_again
[ -n "$LOGIN_BOX" ] || fail "no report of the interrupted view after the login"
press "$LOGIN_BOX" Return
wait_shown "The Data Zelvane" "" 60 >/dev/null || fail "no main window after the report"
[ ! -e "$work_folder" ] || fail "the work folder is left: $(ls -la "$work_folder")"
left=$(find "$XDG_RUNTIME_DIR" -mindepth 1 -maxdepth 1 ! -name zelvane)
[ -z "$left" ] || fail "a work folder is left: $left"
[ "$(ls "$E2E_RUN/files")" = "$(basename "$encrypted")" ] || fail "files beside the encrypted one: $(ls "$E2E_RUN/files")"
after=$(hex_of_file "$encrypted")
mkdir -p "$E2E_RUN/out"
result=$("$PROBE" decrypt "$encrypted" "$SECRET" "$E2E_RUN/out") || fail "the engine cannot decrypt the result"
if [ "$SCENARIO" = view ]; then
    [ "$before" = "$after" ] || fail "the viewed file was written again"
else
    [ "$(cat "$result")" = "second draft" ] || fail "the encrypted file holds: $(cat "$result")"
fi

# The run is over: the next start has nothing to finish.
kill -9 "$ZV_PID"
zv_wait_exit "$ZV_PID" 60
log_in_again
[ -z "$LOGIN_BOX" ] || fail "a box after the next login"
wait_shown "The Data Zelvane" "" 60 >/dev/null || fail "no main window at the next start"
# Nor did either kill lose the name the first start saved: no first run's settings dialog
# once the splash has gone, which the buttons coming show (a first run asks before them).
control_rect "The Data Zelvane" EFile 60
[ -z "$(xdotool search --onlyvisible --name "^Settings:\$" 2>/dev/null)" ] || fail "the user's name was lost"
pass
