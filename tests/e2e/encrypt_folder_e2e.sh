#!/usr/bin/env bash
# Encrypting a folder that holds a link, with "Securely Erase the Original" ticked: the
# question names the link before anything is written, "Yes" encrypts the rest, the result box
# tells that the link stayed, and only what the container holds is erased.
#
#   encrypt_folder_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

e2e_setup encrypt_folder
project="$E2E_RUN/files/Project"
mkdir -p "$project/sub"
printf 'the plan\n' >"$project/plan.txt"
printf 'notes \001\377\n' >"$project/sub/notes.txt"
printf 'a backslash in a name\n' >"$project/a\\b.txt"
ln -s plan.txt "$project/shortcut"
cp -a "$project" "$E2E_RUN/original"

first_start_to_main
warning=$WARNING
pick_folder_to_encrypt "$project"
dialog=$(wait_shown "Encrypt A Folder:" "" 60) || fail "no encrypt dialog"
type_into "$dialog" "$SECRET"
click_control "Encrypt A Folder:" pEraseOriginal
click_control "Encrypt A Folder:" pOk

question=$(wait_shown "Not Everything Can Be Encrypted:" "" 60) || fail "no question about the link"
screenshot "$question" encrypt-folder-left-out-question
[ -d "$project" ] && [ -f "$project/plan.txt" ] || fail "something was erased before the answer"
[ ! -e "$E2E_RUN/files/Project.zve" ] || fail "the container was written before the answer"
press "$question" Return # Yes, the default button

result_box=$(wait_shown "Info:" "$warning" 60) || fail "no result box"
screenshot "$result_box" encrypt-folder-left-out-result
click_ok "$result_box"
box=$(wait_shown "Info:" "$result_box" 60) || fail "no lost-key box"
click_ok "$box"
try_until 60 eval '[ -z "$(find_window "Encrypt A Folder:")" ]' || fail "the encrypt dialog stayed"

encrypted="$E2E_RUN/files/Project.zve"
try_until 60 test -f "$encrypted" || fail "no container beside the folder: $(ls "$E2E_RUN/files")"
left=$(cd "$project" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./shortcut " ] || fail "the original folder should hold the link alone, it holds: $left"
[ "$(readlink "$project/shortcut")" = plan.txt ] || fail "the link changed"
mkdir -p "$E2E_RUN/out"
result=$("$PROBE" decrypt "$encrypted" "$SECRET" "$E2E_RUN/out") || fail "the engine cannot decrypt the result"
for f in plan.txt sub/notes.txt 'a\b.txt'; do
    cmp -s "$result/$f" "$E2E_RUN/original/$f" || fail "$f did not come back byte for byte"
done
[ ! -e "$result/shortcut" ] || fail "the link went into the container"
"$PROBE" history "$E2E_RUN/prog/History.phf" | grep -qx "FS $project" ||
    fail "no FS entry in History.phf: $("$PROBE" history "$E2E_RUN/prog/History.phf")"
pass
