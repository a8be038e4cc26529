#!/usr/bin/env bash
# Viewing and editing an encrypted file in the real program: "Decrypt File", the file
# dialog, the secret key and View/Edit; the suite's test application, the desktop's default
# for text files in this run, changes the copy and ends. Afterwards the encrypted file holds
# the new content and no work folder is left. Two applications, and a type with none:
#   rewrite   rewrites the copy at once and stays open four seconds
#   append    appends a line after two seconds and ends at once: an application that ran and
#             ended on its own is done with the copy, so no question comes
#   unopened  a file of a type no application is set for: the box says so, naming the type
#             (read from the accessibility bus: run with a session bus), and the copy goes
#             while the encrypted file stays as it was
#
#   view_edit_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE VIEW_APP [rewrite|append|unopened]   (through run_display.sh)

ZV_PROGRAM_DIR=$1
ZV_PEER=$2
ZV_BUILD_DIR=$3
PROBE=$4
VIEW_APP=$5
SCENARIO=${6:-rewrite}
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

e2e_setup view_edit
# The desktop of this run: text files open in the test application.
viewer_log="$E2E_RUN/viewer.log"
if [ "$SCENARIO" = unopened ]; then
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus: run this scenario under dbus-run-session"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    use_text_viewer "\"$VIEW_APP\" edit \"$viewer_log\" 4000 rewritten"
    printf 'chapter one\n' >"$E2E_RUN/files/draft.novel"
    encrypted=$("$PROBE" encrypt "$E2E_RUN/files/draft.novel" "$SECRET") || fail "the engine cannot encrypt the draft"
    rm -f "$E2E_RUN/files/draft.novel"
    before=$(hex_of_file "$encrypted")
    first_start_view_edit "$encrypted" "$SECRET"
    box=$(wait_shown "View/Edit Error:" "" 60) || fail "no box for the copy that cannot be opened"
    box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "View/Edit Error:" 2>/dev/null); }
    try_until 60 box_text || fail "the box is not on the accessibility bus"
    case $TEXT in
        "The file was decrypted, but its copy cannot be opened to view or edit:\n   "*".novel\nNo application is set to open files of the type:\n   application/x-novel (.novel)\nChoose one for this type in your file manager (Open With), then try again.") ;;
        *) fail "the box says \"$TEXT\"" ;;
    esac
    screenshot "$box" view_edit_no_application
    click_ok "$box"
    wait_gone "View/Edit Error:" 60 "the box stayed after OK"
    # The dialog stays open for another try, or closes; either way nothing is left.
    try_until 60 eval '[ -z "$(find "$XDG_RUNTIME_DIR" -mindepth 1 -maxdepth 1 ! -name zelvane)" ]' ||
        fail "a work folder is left: $(find "$XDG_RUNTIME_DIR" -mindepth 1 -maxdepth 1 ! -name zelvane)"
    # The box told why; the dialog's line adds nothing, neither an error letter nor words.
    if window_shown "Decrypt A File:"; then
        wait_settled "Decrypt A File:" pMessage
        control_text "Decrypt A File:" pMessage || fail "the dialog's line cannot be read"
        [ -z "$TEXT" ] || fail "the dialog's line says \"$TEXT\" after the box"
        screenshot "$(find_window "Decrypt A File:")" view_edit_no_application_dialog
    fi
    [ "$(hex_of_file "$encrypted")" = "$before" ] || fail "the encrypted file was changed"
    [ ! -e "$viewer_log" ] || fail "an application was started: $(cat "$viewer_log")"
    [ "$(ls "$E2E_RUN/files")" = "$(basename "$encrypted")" ] || fail "files beside the encrypted one: $(ls "$E2E_RUN/files")"
    pass
fi
if [ "$SCENARIO" = append ]; then
    use_text_viewer "\"$VIEW_APP\" append \"$viewer_log\" 2000 second"
    expected=$'first draft\nsecond'
else
    use_text_viewer "\"$VIEW_APP\" edit \"$viewer_log\" 4000 rewritten"
    expected=rewritten
fi
make_sample_container "$SECRET"
encrypted=$SAMPLE
before=$(hex_of_file "$encrypted")

first_start_view_edit "$encrypted" "$SECRET"
try_until 60 grep -q saved "$viewer_log" 2>/dev/null
grep -q "^open 600 first draft" "$viewer_log" || fail "the viewer did not get the private copy: $(cat "$viewer_log" 2>/dev/null)"
# The viewer ends (after four seconds, or at once after its save), then the run finishes
# and the dialog closes, without asking whether the document is still open somewhere.
try_until 60 eval 'no_window "Info:"; [ -z "$(find_window "Decrypt A File:")" ]'
no_window "Decrypt A File:"
[ "$SCENARIO" = append ] || grep -q "done" "$viewer_log" || fail "the viewer did not end: $(cat "$viewer_log")"
after=$(hex_of_file "$encrypted")
[ "$before" != "$after" ] || fail "the encrypted file was not written again"
mkdir -p "$E2E_RUN/out"
result=$("$PROBE" decrypt "$encrypted" "$SECRET" "$E2E_RUN/out") || fail "the engine cannot decrypt the result"
[ "$(cat "$result")" = "$expected" ] || fail "the encrypted file holds: $(cat "$result")"
left=$(find "$XDG_RUNTIME_DIR" -mindepth 1 -maxdepth 1 ! -name zelvane)
[ -z "$left" ] || fail "a work folder is left: $left"
[ "$(ls "$E2E_RUN/files")" = "$(basename "$encrypted")" ] || fail "files beside the encrypted one: $(ls "$E2E_RUN/files")"
pass
