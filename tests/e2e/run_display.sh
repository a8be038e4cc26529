#!/usr/bin/env bash
# Runs one end-to-end script on an X display of its own, so that any number of runs can go
# on at once.
#
#   run_display.sh [--session-bus] SCRIPT ARGS...
#
# Xvfb picks a free display number itself and writes it to a pipe once it accepts clients
# (-displayfd): choosing a number first and starting the server after it, as xvfb-run -a
# does, races against every other run starting at the same moment. --session-bus runs the
# script inside a session bus of its own (dbus-run-session), for the runs that read the
# accessibility bus. The script's exit code is this script's; the server is ended by its
# own id afterwards, also when the run is stopped.

set -u

bus=0
if [ "${1:-}" = --session-bus ]; then
    bus=1
    shift
fi
[ $# -ge 1 ] || {
    echo "usage: run_display.sh [--session-bus] SCRIPT ARGS..." >&2
    exit 2
}

xvfb_pid=""
script_pid=""
stop() {
    [ -n "$script_pid" ] && kill "$script_pid" 2>/dev/null && wait "$script_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap 'stop; exit 143' TERM INT HUP
trap 'stop' EXIT

# 24-bit colour, so that screenshots show what a user sees; no listening on TCP. No key
# repeats (-r): a busy machine may hold a typed key down longer than the repeat delay, and
# the key would come twice.
exec {display_pipe}< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset -r 2>/dev/null)
xvfb_pid=$!
# A loaded machine may take a while to start the server: a generous bound.
if ! read -r -t 120 -u "$display_pipe" number || [ -z "$number" ]; then
    echo "run_display.sh: Xvfb did not start within 120 s" >&2
    exit 1
fi
exec {display_pipe}<&-
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

if [ $bus = 1 ]; then
    dbus-run-session -- bash "$@" &
else
    bash "$@" &
fi
script_pid=$!
wait "$script_pid"
rc=$?
script_pid=""
exit $rc
