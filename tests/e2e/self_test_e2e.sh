#!/usr/bin/env bash
# The main window's hidden cipher test in the real program: another program of ours looks up
# the report label and a menu item through the automation requests, a click into the
# window's bottom-left corner starts the test, the report is read back while it runs, and a
# click into the bottom-right corner stops it; the test file is left as it was. Finally a
# menu item found through the requests closes the window.
#
#   self_test_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR     (through run_display.sh)

ZV_PROGRAM_DIR=$1
ZV_PEER=$2
ZV_BUILD_DIR=$3
AUTO=$ZV_AUTOMATION_PEER
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

# The report label's text as the automation requests give it (the name step's answers
# stand on the first line).
report() {
    "$AUTO" --class TZVMainForm --text pResults | tail -n +2
}

report_holds() { report | grep -qF -- "$1"; }
# Waits up to S seconds for the report to hold TEXT.
wait_report() {
    try_until "$2" report_holds "$1" || fail "the report never held \"$1\"; it holds: $(report)"
}

e2e_setup self_test
printf 'A small file for the cipher test.\nSecond line.\n' >"$E2E_RUN/prog/File-Small.txt"
cp "$E2E_RUN/prog/File-Small.txt" "$E2E_RUN/files/original.txt"
first_start_to_main
main=$MAIN

# "pResults" is a label, which has no window of its own: found, answering -1 after the
# first of its two name blocks answered "name not complete".
found=$("$AUTO" --class TZVMainForm --find pResults) || fail "RG_FIND_HANDLE was not answered"
[ "$found" = "-5 -1" ] || fail "RG_FIND_HANDLE for pResults answered \"$found\""
# A menu heading is never an item.
heading=$("$AUTO" --class TZVMainForm --menu pFileMenu) || fail "RG_FIND_MENU was not answered"
[ "$heading" = "-5 -4" ] || fail "RG_FIND_MENU for the heading answered \"$heading\""
[ -z "$(report)" ] || fail "the report label holds text before the test: $(report)"

# The test starts and stops by clicks into the window's bottom corners, where no control
# lies: the points come from the window's own size.
eval "$(xdotool getwindowgeometry --shell "$main")"
focus_window "$main"
xdotool mousemove --sync --window "$main" 5 $((HEIGHT - 5)) click 1
wait_report "but sym pw: " 60
wait_report " => failed with error:" 60
[ -f "$E2E_RUN/prog/Backup.txt" ] || fail "no Backup.txt while the test runs: $(ls "$E2E_RUN/prog")"
xdotool mousemove --sync --window "$main" $((WIDTH - 5)) $((HEIGHT - 5)) click 1
wait_report "*** TEST STOPPED ***" 60
report | grep -qF "both succeeded" && fail "a near-miss key decrypted the file: $(report)"
try_until 60 test -f "$E2E_RUN/prog/File-Small.txt"
cmp -s "$E2E_RUN/prog/File-Small.txt" "$E2E_RUN/files/original.txt" || fail "the test file changed"
[ ! -e "$E2E_RUN/prog/Backup.txt" ] || fail "Backup.txt is left"
[ ! -e "$E2E_RUN/prog/File-Small_txt.zve" ] || fail "the test's container is left"
kill -0 "$ZV_PID" 2>/dev/null || fail "the program ended during the test"

# A found item runs: Exit closes the window, after a question when the close asks one (the
# backup of the changed files).
before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
exitted=$("$AUTO" --class TZVMainForm --menu pExitMenu) || fail "RG_FIND_MENU for Exit was not answered"
[ "$exitted" = "-5 1" ] || fail "RG_FIND_MENU for Exit answered \"$exitted\""
outcome=""
closed_or_asked() {
    if ! kill -0 "$ZV_PID" 2>/dev/null; then outcome="closed"; return 0; fi
    [ "$(xdotool search --onlyvisible --name . 2>/dev/null | sort)" != "$before" ] && outcome="asked"
}
try_until 60 closed_or_asked
[ -n "$outcome" ] || fail "Exit found through the requests did nothing"
echo "Exit through the requests: $outcome"
pass
