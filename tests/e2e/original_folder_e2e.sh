#!/usr/bin/env bash
# "Save to the Original Folder" for a container moved away from where it was made: the
# question names the whole folder before anything is written there; No (the default,
# Return) writes nothing and keeps the dialog; Yes decrypts into that folder. A container
# made in a hidden folder is refused with a balloon, and nothing is written.
#
#   original_folder_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

# The check box takes a click on its box or caption only; it spans the dialog, so its middle
# is empty space.
check_original() {
    local left top width height
    control_rect "Decrypt A File:" pOriginal
    read -r left top width height <<<"$RECT"
    focus_window "$dialog"
    xdotool mousemove --sync $((left + 8)) $((top + height / 2)) click 1 || fail "cannot click pOriginal"
}

everything() { (cd "$E2E_RUN" && find docs files .hidden -print 2>/dev/null | sort); }

e2e_setup original_folder
mkdir -p "$E2E_RUN/docs" "$E2E_RUN/.hidden/autostart"
printf 'minutes of the meeting\n' >"$E2E_RUN/docs/report.txt"
printf '[Desktop Entry]\nExec=true\n' >"$E2E_RUN/.hidden/autostart/run.desktop"
made=$("$PROBE" encrypt "$E2E_RUN/docs/report.txt" "$SECRET") || fail "the engine cannot make the container"
sent="$E2E_RUN/files/report_txt.zve"
mv -- "$made" "$sent"
rm -f -- "$E2E_RUN/docs/report.txt"
planted=$("$PROBE" encrypt "$E2E_RUN/.hidden/autostart/run.desktop" "$SECRET") || fail "no second container"
hidden_sent="$E2E_RUN/files/run_desktop.zve"
mv -- "$planted" "$hidden_sent"
rm -f -- "$E2E_RUN/.hidden/autostart/run.desktop"
first_start_to_main

pick_from_main decrypt "$sent"
dialog=$DIALOG
type_into "$dialog" "$SECRET"
check_original
before=$(everything)
click_control "Decrypt A File:" pOk
box=$(wait_shown "Save to the Original Folder:" "" 60) || fail "no question about the original folder"
screenshot "$box" decrypt-original-folder-question
[ "$(everything)" = "$before" ] || fail "something was written before the answer: $(everything)"
answer_no "$box" "Decrypt A File:" everything "$before"

click_control "Decrypt A File:" pOk
box=$(wait_shown "Save to the Original Folder:" "$box" 60) || fail "no question the second time"
answer_yes "$box" "Decrypt A File:"
cmp -s "$E2E_RUN/docs/report.txt" <(printf 'minutes of the meeting\n') || fail "not decrypted into docs: $(everything)"

# The container that leads into a hidden folder.
pick_from_main decrypt "$hidden_sent"
dialog=$DIALOG
type_into "$dialog" "$SECRET"
check_original
before=$(everything)
click_control "Decrypt A File:" pOk
wait_balloon "Decrypt A File:" 60000 || fail "no refusal of the hidden folder"
screenshot "$dialog" decrypt-original-folder-hidden-refused
wait_settled "Decrypt A File:" pOk
[ "$(everything)" = "$before" ] || fail "the refusal wrote something: $(everything)"
no_window "Save to the Original Folder:"
pass
