#!/usr/bin/env bash
# Decrypting a folder back where it came from, from the main window: the folder was encrypted
# with its original erased, so it still holds a link and a FIFO that could not be packed, and
# the user has put a file into it since. The "Already Exists:" question comes before anything
# is written; Return (No, the default) writes nothing; Yes brings back what the container holds
# and leaves the link, the FIFO and the newer file as they were.
#
#   decrypt_in_place_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)

ZV_PROGRAM_DIR=$1
ZV_PEER=$2
ZV_BUILD_DIR=$3
PROBE=$4
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

PASSWORD="Tq7Lm2Xw9Kp4Zr8Vb5Nj" # 20 characters: taken without the strength test
SECRET='Zq7#mK2p!Xw9'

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
before=$(state)

first_start_to_main
# The main window's "Decrypt File" button and its file dialog; a folder's container opens the
# decrypt dialog under the folder's title. A click the busy window let pass is made again.
for ((try = 0; try < 3; try++)); do
    click_control "The Data Zelvane" DFile
    picker=$(wait_window "Choose a file to decrypt:" 40 2>/dev/null) && break
done
[ -n "${picker:-}" ] || fail "no file dialog to decrypt after three clicks on DFile"
type_into "$picker" "$encrypted"
xdotool key Return
dialog=$(wait_shown "Decrypt A Folder:" "" 60) || fail "no decrypt dialog"
type_into "$dialog" "$SECRET"
xdotool key Return
box=$(wait_shown "Already Exists:" "" 60) || fail "no question about the folder that is there"
screenshot "$box" decrypt-in-place-question
[ "$(state)" = "$before" ] || fail "something was written before the answer"
press "$box" Return # No, the default button
try_until 60 window_gone_id "$box" || fail "the question stayed after Return"
[ -n "$(xdotool search --onlyvisible --name "^Decrypt A Folder:\$" 2>/dev/null)" ] || fail "the dialog closed after No"
[ "$(state)" = "$before" ] || fail "No changed the folder: $(state)"
[ -f "$encrypted" ] || fail "No took the container"

# Asked again, and this time Yes.
focus_window "$dialog"
xdotool key Return
box=$(wait_shown "Already Exists:" "$box" 60) || fail "no question the second time"
press "$box" alt+y
info=$(wait_shown "Info:" "$WARNING" 60) || fail "no result box after Yes"
screenshot "$info" decrypt-in-place-result
click_ok "$info"
wait_gone "Decrypt A Folder:" 60 "the decrypt dialog stayed open"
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
