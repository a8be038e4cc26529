#!/usr/bin/env bash
# A container sent under another name whose content is named ".bash_login", decrypted from
# the main window into the folder it lies in: the question about the name comes before
# anything is written; No (the default, Return) writes nothing and keeps the dialog; Yes
# writes the file and the result box follows. A container never renamed, beside its original,
# gets the replace question instead.
#
#   stored_name_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

listing() { ls -A "$E2E_RUN/files"; }

e2e_setup stored_name
mkdir -p "$E2E_RUN/mail"
printf 'echo run at every login\n' >"$E2E_RUN/mail/.bash_login"
made=$("$PROBE" encrypt "$E2E_RUN/mail/.bash_login" "$SECRET") || fail "the engine cannot make the container"
sent="$E2E_RUN/files/holiday_jpg.zve"
mv -- "$made" "$sent"
first_start_to_main

pick_from_main decrypt "$sent"
dialog=$DIALOG
before=$(listing)
type_into "$dialog" "$SECRET"
xdotool key Return
box=$(wait_shown "Check the Name:" "" 60) || fail "no question about the name: $(listing)"
screenshot "$box" decrypt-stored-name-question
[ "$(listing)" = "$before" ] || fail "something was written before the answer: $(listing)"
answer_no "$box" "Decrypt A File:" listing "$before"

# Asked again, and this time Yes.
focus_window "$dialog"
xdotool key Return
box=$(wait_shown "Check the Name:" "$box" 60) || fail "no question the second time"
answer_yes "$box" "Decrypt A File:"
cmp -s "$E2E_RUN/files/.bash_login" <(printf 'echo run at every login\n') || fail "the decrypted file differs: $(listing)"

# A container never renamed, whose original has a suffix of five letters, decrypted beside
# that original: the ordinary replace question, not a notice that it was renamed; No keeps the
# original as it is.
printf 'chapter one\n' >"$E2E_RUN/files/story.novel"
novel=$("$PROBE" encrypt "$E2E_RUN/files/story.novel" "$SECRET") || fail "the engine cannot make the container"
[ "${novel##*/}" = story_novel.zve ] || fail "the container is named ${novel##*/}"
printf 'chapter one, revised\n' >"$E2E_RUN/files/story.novel"
pick_from_main decrypt "$novel"
dialog=$DIALOG
before=$(listing)
type_into "$dialog" "$SECRET"
xdotool key Return
box=$(wait_shown "File Exists:" "" 60) || fail "no replace question for story.novel"
window_shown "Check the Name:" && fail "the container was told as renamed"
screenshot "$box" decrypt-never-renamed-replace-question
answer_no "$box" "Decrypt A File:" listing "$before"
cmp -s "$E2E_RUN/files/story.novel" <(printf 'chapter one, revised\n') || fail "No changed the original"
pass
