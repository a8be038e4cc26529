#!/usr/bin/env bash
# The uninstall questionnaire in a real uninstall: with a questionnaire host that refuses
# connections, the questionnaire is answered through its three pages, the sending fails and
# says so, the way to reach us is shown, and the uninstall goes on to its confirmation
# (answered No, so nothing is removed). Without a host no questionnaire appears.
#
#   questionnaire_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR     (through run_display.sh)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
# shellcheck source=e2e_lib.sh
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
        try_until 60 window_gone_id "$w" || fail "box $((i + 1)) of $n \"$title\" stayed after Return"
    done
}

# The uninstall ends at its confirmation: No, and the program folder stays.
decline_uninstall() {
    local w
    w=$(wait_shown "Confirm Uninstall:" "" 60) || fail "the uninstall did not go on to its confirmation"
    press "$w" Escape
    wait_gone "Confirm Uninstall:" 60
    [ -x "$E2E_RUN/prog/zelvane" ] || fail "the program was removed after No"
}

case $SCENARIO in
refused)
    e2e_setup questionnaire_refused
    set_host "127.0.0.1:$(refusing_port)"
    start_uninstall
    w=$(wait_shown "$TITLE" "" 60) || fail "no questionnaire with a host set"
    screenshot "$w" questionnaire-reasons
    # The first reason leads to its question, whose memo takes the answer; Continue turns to
    # the report, whose button sends it.
    click_control "$TITLE" pChoice1
    click_control "$TITLE" pDetails
    type_into "$w" "It lacks a way to share keys."
    click_control "$TITLE" pContinuePB
    wait_until 60 "no report page to send" eval 'control_text "$TITLE" pContinuePB && [ "$TEXT" = "Send Data" ]'
    screenshot "$w" questionnaire-report
    click_control "$TITLE" pContinuePB
    # Three tries, each refused and told ("Problem:"), then the way to reach us.
    answer_boxes "Info:" 4 60
    wait_gone "$TITLE" 60 "the questionnaire stayed open"
    decline_uninstall
    ;;
no_host)
    e2e_setup questionnaire_no_host
    start_uninstall
    w=$(wait_shown "Confirm Uninstall:" "" 60) || fail "no confirmation"
    [ -z "$(find_window "$TITLE")" ] || fail "a questionnaire without a host"
    decline_uninstall
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
