#!/usr/bin/env bash
# Decrypting a folder from the main window of the real program: a folder encrypted (its
# original erased) through the "EFolder" button, then its container through "Decrypt File":
# the folder comes back whole, its files, its folders and itself with their times to the
# second.
#
#   decrypt_folder_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR     (through run_display.sh)

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_arguments "$@"

e2e_setup decrypt_folder
album="$E2E_RUN/files/Album"
mkdir -p "$album/sub/deep" "$album/empty"
printf 'the plan\n' >"$album/plan.txt"
head -c 50000 /dev/urandom >"$album/sub/deep/noise.bin"
# Odd seconds, which the old time field of an archive rounds down; deepest first.
stamps=("plan.txt 1700000001" "sub/deep/noise.bin 1500000005" "sub/deep 1500000007" "empty 1400000009"
    "sub 1600000003" ". 1650000011")
for s in "${stamps[@]}"; do touch -d "@${s#* }" "$album/${s% *}"; done
cp -a "$album" "$E2E_RUN/original"

first_start_to_main
warning=$WARNING
pick_folder_to_encrypt "$album"
dialog=$(wait_shown "Encrypt A Folder:" "" 60) || fail "no encrypt dialog"
type_into "$dialog" "$SECRET"
click_control "Encrypt A Folder:" pEraseOriginal
click_control "Encrypt A Folder:" pOk
box=$(wait_shown "Info:" "$warning" 60) || fail "no result box of the encryption"
click_ok "$box"
old=$box
box=$(wait_shown "Info:" "$old" 60) || fail "no lost-key box"
click_ok "$box"
old=$box
try_until 60 eval '[ -z "$(find_window "Encrypt A Folder:")" ]' || fail "the encrypt dialog stayed"
encrypted="$E2E_RUN/files/Album.zve"
try_until 60 test -f "$encrypted" || fail "no container beside the folder: $(ls -A "$E2E_RUN/files")"
try_until 60 test ! -e "$album" || fail "the original folder stayed"

# The main window's "Decrypt File" button; a folder's container opens the folder's dialog.
pick_from_main decrypt "$encrypted" "Decrypt A Folder:"
dialog=$DIALOG
screenshot "$dialog" decrypt-folder-dialog
type_into "$dialog" "$SECRET"
xdotool key Return
box=$(wait_shown "Info:" "$old" 120) || fail "no result box of the decryption"
screenshot "$box" decrypt-folder-result
click_ok "$box"
wait_gone "Decrypt A Folder:" 60 "the decrypt dialog stayed open"
[ -d "$album" ] || fail "no folder decrypted beside the container: $(ls -A "$E2E_RUN/files")"
diff -r "$album" "$E2E_RUN/original" >/dev/null || fail "the decrypted folder differs from the original"
for s in "${stamps[@]}"; do
    got=$(stat -c %Y "$album/${s% *}")
    [ "$got" = "${s#* }" ] || fail "${s% *} came back with the time $got instead of ${s#* }"
done
[ -z "$(find "$E2E_RUN/files" -mindepth 1 -maxdepth 1 ! -name Album ! -name Album.zve)" ] || fail "work files left: $(ls -A "$E2E_RUN/files")"
pass
