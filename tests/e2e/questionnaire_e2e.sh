#!/usr/bin/env bash
# The uninstall questionnaire in a real uninstall: with a questionnaire host that refuses
# connections, the questionnaire is answered through its three pages, the sending fails and
# says so, the way to reach us is shown, and the uninstall goes on to its confirmation
# (answered No, so nothing is removed). Without a host no questionnaire appears.
#
#   questionnaire_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR     (under xvfb-run)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
. "$(dirname "$0")/e2e_lib.sh"

SETUP="$ZV_BUILD_DIR/setup/setup"
TITLE="Uninstaller Questionnaire:"

# A loopback port on which nothing listens.
refusing_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# The per-user setting that names the questionnaire host.
set_host() {
    mkdir -p "$XDG_CONFIG_HOME/zelvane"
    # The store writes each backslash of a key twice.
    printf '[Software\\\\Quenor\\\\Data Zelvane]\nQuestionnaireHost=%s\n' "$1" >"$XDG_CONFIG_HOME/zelvane/registry.conf"
    chmod 600 "$XDG_CONFIG_HOME/zelvane/registry.conf"
}

start_uninstall() {
    mkdir -m 700 "$E2E_RUN/tmp"
    export TMPDIR="$E2E_RUN/tmp"
    cp "$SETUP" "$E2E_RUN/prog/uninstall"
    (cd "$E2E_RUN/prog" && exec ./uninstall) >>"$E2E_RUN/setup.out" 2>&1 &
    E2E_PIDS+=("$!")
}

# Answers every shown box of that title with Return until N were answered.
answer_boxes() {
    local title=$1 n=$2 seconds=$3 old="" w i
    for ((i = 0; i < n; i++)); do
        w=$(wait_shown "$title" "$old" "$seconds") || fail "box $((i + 1)) of $n \"$title\" not shown"
        press "$w" Return
        old=$w
        sleep 0.3
    done
}

# The uninstall ends at its confirmation: No, and the program folder stays.
decline_uninstall() {
    local w
    w=$(wait_shown "Confirm Uninstall:" "" 30) || fail "the uninstall did not go on to its confirmation"
    press "$w" Escape
    for ((i = 0; i < 100; i++)); do
        [ -z "$(xdotool search --onlyvisible --name '^Confirm Uninstall:$' 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ -x "$E2E_RUN/prog/zelvane" ] || fail "the program was removed after No"
}

case $SCENARIO in
refused)
    e2e_setup questionnaire_refused
    set_host "127.0.0.1:$(refusing_port)"
    start_uninstall
    w=$(wait_shown "$TITLE" "" 30) || fail "no questionnaire with a host set"
    # The dialog is shown at its designed size (it is not scaled): the first reason at
    # (230, 109), the memo at (230, 144), Continue and Send Data at (404, 363).
    click() {
        xdotool windowfocus --sync "$w" 2>/dev/null
        xdotool mousemove --window "$w" "$1" "$2" sleep 0.2 click 1
        sleep 0.5
    }
    click 230 109
    click 230 144
    type_into "$w" "It lacks a way to share keys."
    click 404 363
    click 404 363
    # Three tries, each refused and told ("Problem:"), then the way to reach us.
    answer_boxes "Info:" 4 30
    for ((i = 0; i < 50; i++)); do
        [ -z "$(xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ -z "$(xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null)" ] || fail "the questionnaire stayed open"
    decline_uninstall
    ;;
no_host)
    e2e_setup questionnaire_no_host
    start_uninstall
    w=$(wait_shown "Confirm Uninstall:" "" 30) || fail "no confirmation"
    [ -z "$(find_window "$TITLE")" ] || fail "a questionnaire without a host"
    decline_uninstall
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
