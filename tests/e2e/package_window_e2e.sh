#!/usr/bin/env bash
# A damaged package started as a file manager starts it, with no terminal to read its
# standard error: it says so in a window of the desktop's dialog tool, which OK closes, and
# starts nothing.
#
#   package_window_e2e.sh PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR   (through run_display.sh)

ZV_PROGRAM_DIR=$1
ZV_PEER=$2
ZV_BUILD_DIR=$3
SOURCE_DIR=$4
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
# shellcheck source=setup_lib.sh
. "$(dirname "$0")/setup_lib.sh"

e2e_setup package_window
private_tmp
command -v zenity >/dev/null || command -v kdialog >/dev/null || command -v xmessage >/dev/null ||
    fail "no dialog tool (zenity, kdialog or xmessage from x11-utils) for this run"
make_package
size=$(stat -c %s "$E2E_RUN/ZV-Full.run")
head -c $((size / 2)) "$E2E_RUN/ZV-Full.run" >"$E2E_RUN/short.run"
(cd "$E2E_RUN" && exec sh short.run) </dev/null >"$E2E_RUN/short.out" 2>"$E2E_RUN/short.err"
rc=$?
[ "$rc" = 1 ] || fail "a damaged package ended with $rc"
grep -qF "the package is damaged or incomplete: $E2E_RUN/short.run" "$E2E_RUN/short.err" ||
    fail "standard error: $(cat "$E2E_RUN/short.err")"
w=$(wait_shown "Data Zelvane package" "" 60) || fail "no window says the package is damaged"
screenshot "$w" package-damaged-window
press "$w" Return
wait_gone "Data Zelvane package" 60 "OK did not close the window"
no_window "Quenor Installer"
tmp_empty
pass
