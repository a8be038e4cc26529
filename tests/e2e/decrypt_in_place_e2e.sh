#!/usr/bin/env bash
# Decrypting a folder back where it came from, from the main window: the folder was encrypted
# with its original erased, so it still holds a link and a FIFO that could not be packed, and
# the user has put a file into it since. A folder of the user's with files in it where the
# container holds a file is told first, and nothing is written. Then plan.txt is rewritten
# (newer than the container's copy) and made read-only: the "Already Exists:" question names it
# and marks it, before anything is written; Return (No, the default) writes nothing; Yes brings
# back what the container holds, over the read-only file too, and leaves the link, the FIFO and
# the newer file as they were.
#
#   decrypt_in_place_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

# Every entry of the folder with its type, mode, link target and, for a file, its checksum.
state() {
    (cd "$project" && find . -mindepth 1 -printf '%p %y %m %l\n' | sort &&
        find . -type f -exec md5sum {} + | sort -k 2)
}

e2e_setup decrypt_in_place
project="$E2E_RUN/files/Project"
encrypted="$E2E_RUN/files/Project.zve"
mkdir -p "$project/sub"
printf 'the plan\n' >"$project/plan.txt"
touch -d '1 hour ago' "$project/plan.txt"
printf 'notes \001\377\n' >"$project/sub/notes.txt"
ln -s plan.txt "$project/shortcut"
mkfifo "$project/pipe"
cp -a "$project/plan.txt" "$project/sub" "$E2E_RUN/"
# What cannot be packed stays, and the run says so; the container is complete all the same.
"$PROBE" move-encrypt "$project" "$SECRET" >/dev/null 2>&1
[ -f "$encrypted" ] || fail "no container of the folder: $(ls -A "$E2E_RUN/files")"
left=$(cd "$project" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./pipe ./shortcut " ] || fail "the erased folder should hold the link and the FIFO, it holds: $left"
printf 'written after the encryption\n' >"$project/added-later.txt"
chmod 0640 "$project/added-later.txt"
mkdir "$project/plan.txt"
printf 'kept\n' >"$project/plan.txt/inside.txt"
before=$(state)

first_start_to_main
# A folder's container opens the decrypt dialog under the folder's title.
pick_from_main decrypt "$encrypted" "Decrypt A Folder:"
dialog=$DIALOG
type_into "$dialog" "$SECRET"
xdotool key Return
box=$(wait_shown "Already Exists:" "" 60) || fail "no box about the folder that cannot take the container"
screenshot "$box" decrypt-in-place-refused
[ "$(state)" = "$before" ] || fail "something was written before the box"
answer_no "$box" "Decrypt A Folder:" state "$before"
[ -f "$encrypted" ] || fail "the refusal took the container"

rm -r "$project/plan.txt"
printf 'rewritten by the user\n' >"$project/plan.txt"
chmod 0444 "$project/plan.txt"
before=$(state)
focus_window "$dialog"
xdotool key Return
box=$(wait_shown "Already Exists:" "$box" 60) || fail "no question about the folder that is there"
screenshot "$box" decrypt-in-place-question
[ "$(state)" = "$before" ] || fail "something was written before the answer"
answer_no "$box" "Decrypt A Folder:" state "$before"
[ -f "$encrypted" ] || fail "No took the container"

# Asked again, and this time Yes.
focus_window "$dialog"
xdotool key Return
box=$(wait_shown "Already Exists:" "$box" 60) || fail "no question the second time"
answer_yes "$box" "Decrypt A Folder:" decrypt-in-place-result
cmp -s "$project/plan.txt" "$E2E_RUN/plan.txt" || fail "plan.txt did not come back byte for byte"
cmp -s "$project/sub/notes.txt" "$E2E_RUN/sub/notes.txt" || fail "sub/notes.txt did not come back byte for byte"
[ "$(readlink "$project/shortcut")" = plan.txt ] || fail "the link changed or went"
[ -p "$project/pipe" ] || fail "the FIFO went"
[ "$(stat -c %a "$project/added-later.txt")" = 640 ] || fail "the newer file's mode changed"
[ "$(cat "$project/added-later.txt")" = "written after the encryption" ] || fail "the newer file changed"
left=$(cd "$project" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./added-later.txt ./pipe ./plan.txt ./shortcut ./sub ./sub/notes.txt " ] ||
    fail "the folder should hold what it held and what came back, it holds: $left"
pass
