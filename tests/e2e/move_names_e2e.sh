#!/usr/bin/env bash
# Moving into a container ("Securely Erase the Original" ticked) what shares its data with
# another name (a hard link):
#   folder  the folder holds a second name of a file outside it and a name that is no UTF-8:
#           the outside file keeps every byte, the folder goes, the result box tells that only
#           the name of the linked file was removed, and the container gives everything back;
#   file    a single file with a second name beside it: the second name keeps every byte, the
#           moved name goes, and the result box says that the contents stay under the other.
#
#   move_names_e2e.sh folder|file PROGRAM_DIR WINDOW_PEER BUILD_DIR PROBE   (through run_display.sh)

SCENARIO=$1
shift
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

e2e_setup "move_names_$SCENARIO"

# In the encrypt dialog titled TITLE, keyed already: the original to be erased, OK, and the
# result box (kept as SHOT) and the lost-key box answered; the dialog goes.
move_encrypt() {
    local title=$1 shot=$2 result_box box
    click_control "$title" pEraseOriginal
    click_control "$title" pOk
    result_box=$(wait_shown "Info:" "$warning" 60) || fail "no result box"
    screenshot "$result_box" "$shot"
    click_ok "$result_box"
    box=$(wait_shown "Info:" "$result_box" 60) || fail "no lost-key box"
    click_ok "$box"
    try_until 60 eval '[ -z "$(find_window "$title")" ]' || fail "the encrypt dialog stayed"
}

if [ "$SCENARIO" = file ]; then
    source_file="$E2E_RUN/files/report.txt"
    other="$E2E_RUN/files/report-copy.txt"
    printf 'a report filed twice \001\377\n' >"$source_file"
    ln "$source_file" "$other"
    cp "$source_file" "$E2E_RUN/report-before.txt"
    first_start_to_main
    warning=$WARNING
    pick_from_main encrypt "$source_file"
    type_into "$DIALOG" "$SECRET"
    move_encrypt "Encrypt A File:" encrypt-file-hard-link-result
    encrypted="$E2E_RUN/files/report_txt.zve"
    try_until 60 test -f "$encrypted" || fail "no container beside the file: $(ls "$E2E_RUN/files")"
    [ ! -e "$source_file" ] || fail "the moved name stays"
    cmp -s "$other" "$E2E_RUN/report-before.txt" || fail "the file's other name changed"
    [ -z "$(find "$E2E_RUN/files" -maxdepth 1 -name '*.ZVX')" ] || fail "a renamed copy was left behind"
    mkdir -p "$E2E_RUN/out"
    result=$("$PROBE" decrypt "$encrypted" "$SECRET" "$E2E_RUN/out") || fail "the engine cannot decrypt the result"
    cmp -s "$result" "$E2E_RUN/report-before.txt" || fail "the decrypted bytes differ from the source"
    pass
fi
project="$E2E_RUN/files/Project"
outside="$E2E_RUN/files/outside.txt"
latin1=$(printf 'caf\351.txt')
mkdir -p "$project/hl"
printf 'the plan\n' >"$project/plan.txt"
printf 'a Latin-1 name\n' >"$project/$latin1"
printf 'the data of another folder\n' >"$outside"
ln "$outside" "$project/hl/inside.txt"
cp -a "$project" "$E2E_RUN/original"
cp "$outside" "$E2E_RUN/outside-before.txt"

first_start_to_main
warning=$WARNING
pick_folder_to_encrypt "$project"
dialog=$(wait_shown "Encrypt A Folder:" "" 60) || fail "no encrypt dialog"
type_into "$dialog" "$SECRET"
move_encrypt "Encrypt A Folder:" encrypt-folder-hard-link-result

encrypted="$E2E_RUN/files/Project.zve"
try_until 60 test -f "$encrypted" || fail "no container beside the folder: $(ls "$E2E_RUN/files")"
cmp -s "$outside" "$E2E_RUN/outside-before.txt" || fail "the file outside the folder changed"
[ ! -e "$project" ] || fail "the original folder stays: $(cd "$project" && find . -mindepth 1 | tr '\n' ' ')"
[ -z "$(find "$E2E_RUN/files" -maxdepth 1 -name '*.ZVX')" ] || fail "a renamed copy was left behind"
mkdir -p "$E2E_RUN/out"
result=$("$PROBE" decrypt "$encrypted" "$SECRET" "$E2E_RUN/out") || fail "the engine cannot decrypt the result"
for f in plan.txt "$latin1" hl/inside.txt; do
    cmp -s "$result/$f" "$E2E_RUN/original/$f" || fail "$f did not come back byte for byte"
done
pass
