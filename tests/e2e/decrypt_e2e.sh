#!/usr/bin/env bash
# Decrypting a file from the main window of the real program: a container made by the
# encrypt dialog in the same run, the "Decrypt File" button, the file dialog, first a wrong
# key (the dialog stays and writes nothing), then the right one and the result box.
#
#   decrypt_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

WRONG='Wrong-key-42'

# The files of the folder, one a line.
listing() { ls -A "$E2E_RUN/files"; }

e2e_setup decrypt_file
source_file="$E2E_RUN/files/notes.txt"
printf 'line one\nline two \001\377\n' >"$source_file"
cp "$source_file" "$E2E_RUN/source.txt"
first_start_to_main
warning=$WARNING

# The container, made by the encrypt dialog.
pick_from_main encrypt "$source_file"
dialog=$DIALOG
type_into "$dialog" "$SECRET"
xdotool key Return
box=$(wait_shown "Info:" "$warning" 60) || fail "no result box of the encryption"
click_ok "$box"
old=$box
box=$(wait_shown "Info:" "$old" 60) || fail "no lost-key box"
click_ok "$box"
old=$box
encrypted="$E2E_RUN/files/notes_txt.zve"
try_until 60 test -f "$encrypted" || fail "no container: $(listing)"
wait_gone "Encrypt A File:" 60
rm -f "$source_file"

pick_from_main decrypt "$encrypted"
dialog=$DIALOG
before=$(listing)
control_text "Decrypt A File:" pMessage || fail "cannot read the decrypt dialog's message line"
message_before=$TEXT
type_into "$dialog" "$WRONG"
xdotool key Return
# The engine's refusal blinks in the dialog's message line and a balloon says to check the
# key: no box, nothing written. Only once the refusal is there has the program got past the
# key, and only then does the absence of a box mean anything.
refused() { control_has_text "Decrypt A File:" pMessage && [ "$TEXT" != "$message_before" ]; }
wait_until 60 "no refusal of the wrong key in the dialog" refused
echo "refusal: $TEXT"
screenshot "$dialog" decrypt-wrong-key
[ -z "$(xdotool search --onlyvisible --name "^Info:\$" 2>/dev/null | grep -vx "$old")" ] || fail "a box came after a wrong key"
[ -n "$(xdotool search --onlyvisible --name "^Decrypt A File:\$" 2>/dev/null)" ] || fail "the dialog closed after a wrong key"
[ "$(listing)" = "$before" ] || fail "a wrong key wrote something: $(listing)"

# The right key in place of the wrong one.
focus_window "$dialog"
xdotool key ctrl+a
type_into "$dialog" "$SECRET"
xdotool key Return
box=$(wait_shown "Info:" "$old" 60) || fail "no result box of the decryption"
click_ok "$box"
wait_gone "Decrypt A File:" 60 "the decrypt dialog stayed open"
[ -f "$source_file" ] || fail "nothing decrypted beside the container: $(listing)"
cmp -s "$source_file" "$E2E_RUN/source.txt" || fail "the decrypted bytes differ from the source"
[ -f "$encrypted" ] || fail "the container went without the erase box"
pass
