#!/usr/bin/env bash
# Encrypting a file from the main window of the real program: the "Encrypt File" button,
# the file dialog, a secret key and Enter, the result box and the lost-key box.
#
#   encrypt_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

e2e_setup encrypt_file
source_file="$E2E_RUN/files/notes.txt"
printf 'line one\nline two \001\377\n' >"$source_file"
first_start_to_main
warning=$WARNING
pick_from_main encrypt "$source_file"
dialog=$DIALOG
type_into "$dialog" "$SECRET"
xdotool key Return
result_box=$(wait_shown "Info:" "$warning" 60) || fail "no result box"
click_ok "$result_box"
# The lost-key warning of the first encryption of a run.
box=$(wait_shown "Info:" "$result_box" 60) || fail "no lost-key box"
click_ok "$box"
try_until 60 eval '[ -z "$(find_window "Encrypt A File:")" ]' || fail "the encrypt dialog stayed"
[ -z "$(xdotool search --onlyvisible --name "^Info:\$" 2>/dev/null)" ] || fail "a box is left open"
encrypted="$E2E_RUN/files/notes_txt.zve"
try_until 60 test -f "$encrypted" || fail "no encrypted file beside the source: $(ls "$E2E_RUN/files")"
mkdir -p "$E2E_RUN/out"
result=$("$PROBE" decrypt "$encrypted" "$SECRET" "$E2E_RUN/out") || fail "the engine cannot decrypt the result"
cmp -s "$result" "$source_file" || fail "the decrypted bytes differ from the source"
"$PROBE" history "$E2E_RUN/prog/History.phf" | grep -qx "fS $source_file" || fail "no fS entry in History.phf: $("$PROBE" history "$E2E_RUN/prog/History.phf")"
pass
