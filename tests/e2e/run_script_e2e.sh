#!/usr/bin/env bash
# The README's command, scripts/run, starting the real program from a checkout: one below
# a folder named "temp" (temporary space, where the program would open its settings
# read-only) starts to its login and on past the first master password with no diagnostic
# box, from a folder of the checkout's own below the data home; one in the home folder
# starts the build's program folder itself, as it always did. The toolkit's debug output,
# asked for from outside, reaches no one.
#
#   run_script_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR PROGRAM_FOLDER_TOOL
#                                     (through run_display.sh)
#   SCENARIO: temp_checkout | home_checkout

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SOURCE_DIR=$5
FOLDER_TOOL=$6
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

# A checkout at $1 whose Release build is this build's program; scripts/setup and
# scripts/build have nothing left to do. The build's program folder is made as the build
# makes it: its records and key pair by the tool, then the program, pictures and help.
make_checkout() {
    local c=$1 app="$1/build/release/app"
    mkdir -p "$c/scripts/lib" "$app" "$c/build/release/tools"
    cp "$SOURCE_DIR/scripts/run" "$c/scripts/"
    cp "$SOURCE_DIR/scripts/lib/temp_space.sh" "$c/scripts/lib/"
    for s in setup build; do printf '#!/bin/sh\nexit 0\n' >"$c/scripts/$s"; done
    chmod 755 "$c/scripts/run" "$c/scripts/setup" "$c/scripts/build"
    ln -s "$FOLDER_TOOL" "$c/build/release/tools/zelvane_program_folder"
    "$FOLDER_TOOL" "$app" >/dev/null || fail "no program folder in $app"
    cp -r "$ZV_PROGRAM_DIR/zelvane" "$ZV_PROGRAM_DIR/Help" "$ZV_PROGRAM_DIR/quenor.jpg" "$ZV_PROGRAM_DIR"/zelvane*.png \
        "$app/" || fail "cannot copy the program"
}

# Starts scripts/run from the checkout $1 with the toolkit asked, from outside, for every
# debug and info line it has, each marked by its kind; ZV_PID is the program it becomes.
run_script() {
    (cd "$1" && QT_LOGGING_RULES="*.debug=true;*.info=true" QT_MESSAGE_PATTERN="%{type}|%{category}|%{message}" \
        exec ./scripts/run) >"$E2E_RUN/run.out" 2>"$E2E_RUN/run.err" &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
}

# The login, with no diagnostic box before it or beside it.
login_or_box() {
    LOGIN=$(find_window "User Authorization:")
    BOX=$(find_window "Debug:")
    [ -n "$LOGIN$BOX" ]
}
login_without_box() {
    try_until 60 login_or_box || fail "no login: $(cat "$E2E_RUN/run.out" "$E2E_RUN/run.err")"
    [ -z "$BOX" ] || fail "a diagnostic box came up at the start"
    no_window "Debug:"
}

no_toolkit_debug() {
    ! grep -E '^(debug|info)\|' "$E2E_RUN/run.err" >"$E2E_RUN/debug.lines" ||
        fail "the toolkit's debug output reached standard error: $(head -5 "$E2E_RUN/debug.lines")"
}

case $SCENARIO in
temp_checkout)
    e2e_setup run_outside
    checkout="$E2E_RUN/temp/newcomer/zelvane"
    make_checkout "$checkout"
    real=$(cd "$checkout" && pwd -P)
    folder="$XDG_DATA_HOME/zelvane-run/zelvane-$(printf '%s' "$real" | sha256sum | cut -c1-12)"
    build_settings=$(cksum <"$checkout/build/release/app/Zelvane.phf")
    run_script "$checkout"
    login_without_box
    screenshot "$LOGIN" run-temp-checkout-login
    [ "$(readlink "/proc/$ZV_PID/exe")" = "$folder/zelvane" ] || fail "started $(readlink "/proc/$ZV_PID/exe")"
    grep -qxF "run: the checkout lies in temporary space; Zelvane's settings, profile, history and keys are kept in $folder" \
        "$E2E_RUN/run.out" || fail "scripts/run did not say where: $(cat "$E2E_RUN/run.out")"
    # The first master password is picked, confirmed and stored where the program lives.
    before=$(cksum <"$folder/Zelvane.phf")
    log_in "$LOGIN"
    w=$(wait_other_window "User Authorization:" "$LOGIN" 60) || fail "no confirmation asked"
    no_window "Debug:"
    log_in "$w"
    advice_then_main
    no_window "Debug:"
    [ "$(cksum <"$folder/Zelvane.phf")" != "$before" ] || fail "the new master password was not stored"
    [ "$(cksum <"$checkout/build/release/app/Zelvane.phf")" = "$build_settings" ] || fail "the build's settings were changed"
    no_toolkit_debug
    ;;
home_checkout)
    e2e_setup run_home
    checkout="$HOME/src/zelvane"
    make_checkout "$checkout"
    run_script "$checkout"
    login_without_box
    [ "$(readlink "/proc/$ZV_PID/exe")" = "$checkout/build/release/app/zelvane" ] ||
        fail "started $(readlink "/proc/$ZV_PID/exe")"
    ! grep -q "^run:" "$E2E_RUN/run.out" || fail "scripts/run spoke of another folder: $(cat "$E2E_RUN/run.out")"
    [ ! -e "$XDG_DATA_HOME/zelvane-run" ] || fail "a folder was made below the data home"
    no_toolkit_debug
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
