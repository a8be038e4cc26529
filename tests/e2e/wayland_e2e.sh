#!/usr/bin/env bash
# The real program on a Wayland desktop: weston, its output a window inside the run's
# virtual X display (so xdotool can drive it), started by this run with XWayland. The
# program is left to choose its platform itself (no QT_QPA_PLATFORM).
#
#   wayland_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SCREEN_SHOT PROBE   (through run_display.sh)
#
#   centred   with XWayland: the program runs through it, and its first-start login, the
#             splash and the main window are centred on the output as on X11
#   handover  with XWayland: a second start hands its file to the running copy, whose
#             decrypt dialog comes forward with the keyboard
#   idle      with XWayland: with an idle time of one minute, the program stays open while
#             the user moves the pointer over it and closes itself once the user stops
#
# Screenshots of the compositor's output go to BUILD_DIR/e2e-shots/wayland-SCENARIO-*.png.

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SHOT=$5
PROBE=$6
. "$(dirname "$0")/e2e_lib.sh"

PASSWORD="Tq7Lm2Xw9Kp4Zr8Vb5Nj" # 20 characters: taken without the strength test
OUTER_DISPLAY=$DISPLAY

# Weston on the virtual display; with "xwayland" its X server becomes DISPLAY, so the
# library's window searches and keys reach the program's windows there.
start_weston() {
    local log="$E2E_RUN/weston.log" i xwayland=()
    [ "$1" = xwayland ] && xwayland=(--xwayland)
    WAYLAND_SOCKET_NAME="zv-wayland-$$"
    # No fading windows: a screenshot shows the windows that are there.
    printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
        >"$E2E_RUN/weston.ini"
    weston --config="$E2E_RUN/weston.ini" --backend=x11-backend.so "${xwayland[@]}" --idle-time=0 \
        --socket="$WAYLAND_SOCKET_NAME" --width=1024 --height=768 --log="$log" >"$E2E_RUN/weston.out" 2>&1 &
    E2E_PIDS+=("$!")
    for ((i = 0; i < 150; i++)); do
        [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] &&
            { [ "$1" != xwayland ] || grep -q "xserver listening on display" "$log"; } && break
        sleep 0.1
    done
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] || fail "weston did not start: $(tail -5 "$log")"
    export WAYLAND_DISPLAY=$WAYLAND_SOCKET_NAME XDG_SESSION_TYPE=wayland
    unset QT_QPA_PLATFORM
    if [ "$1" = xwayland ]; then
        DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | tail -1)
        [ -n "$DISPLAY" ] || fail "weston started no XWayland"
        export DISPLAY
    else
        unset DISPLAY
    fi
}

shot() {
    mkdir -p "$ZV_BUILD_DIR/e2e-shots"
    DISPLAY=$OUTER_DISPLAY "$SHOT" "$ZV_BUILD_DIR/e2e-shots/wayland-$SCENARIO-$1.png" || fail "no screenshot $1"
}

# The window's centre lies at the output's centre; its frame's title bar may lift it a little.
centred() {
    local w=$1 what=$2 X Y W H SW SH
    eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
                                     /^ *Width:/ {print "W=" $2} /^ *Height:/ {print "H=" $2}')"
    read -r SW SH < <(xdotool getdisplaygeometry)
    local dx=$((X + W / 2 - SW / 2)) dy=$((Y + H / 2 - SH / 2))
    [ "${dx#-}" -le 16 ] && [ "${dy#-}" -le 40 ] ||
        fail "$what is not centred: $W x $H at $X,$Y on $SW x $SH"
}

window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# The first start up to the main window: the password picked and confirmed, the advice
# answered when it comes. LOGIN is the first login, MAIN the main window.
first_login() {
    local w
    zv_start
    LOGIN=$(wait_window "User Authorization:" 20) || fail "no login: $(cat "$E2E_RUN/zelvane.out")"
    wait_shown "User Authorization:" "" 10 >/dev/null || fail "the login is not shown"
}

to_main() {
    local w
    log_in "$LOGIN"
    w=$(wait_other_window "User Authorization:" "$LOGIN" 10) || fail "no confirmation asked"
    log_in "$w"
    advice_then_main
}

# Weston's X window manager tells a window where it lies inside its frame, not on the
# screen, so the places the program gives for its controls are off by the frame's position:
# the settings dialog's name box is clicked inside its window, at (560, 87) of the 633 x 193
# design (the dialog is scaled to the screen's font).
first_run_settings() {
    local name=$1 old=${2:-} w box WIDTH HEIGHT
    w=$(wait_shown "Settings:" "" 30) || fail "no settings dialog at the first start"
    eval "$(xdotool getwindowgeometry --shell "$w")"
    focus_window "$w"
    xdotool mousemove --window "$w" $((WIDTH * 560 / 633)) $((HEIGHT * 87 / 193)) click 1
    type_into "$w" "$name"
    xdotool key Return
    box=$(wait_shown "Info:" "$old" 30) || fail "no report of the key pair"
    press "$box" Return
    wait_gone "Settings:" 30 "the settings dialog stayed open"
}

# The idle time (minutes) typed into the settings dialog's minute box, at (248, 22) of the design.
set_idle_minutes() {
    local WIDTH HEIGHT
    focus_window "$SETTINGS"
    eval "$(xdotool getwindowgeometry --shell "$SETTINGS")"
    xdotool mousemove --window "$SETTINGS" $((WIDTH * 250 / 633)) $((HEIGHT * 22 / 193)) click --repeat 2 --delay 80 1
    xdotool key ctrl+a BackSpace
    type_into "$SETTINGS" "$1"
}

case $SCENARIO in
centred)
    e2e_setup wayland_centred
    start_weston xwayland
    first_login
    shot login
    centred "$LOGIN" "the first start's login"
    to_main
    shot splash
    centred "$MAIN" "the main window with its splash"
    first_run_settings "Ada Lovelace" "$ADVICE"
    shot main
    centred "$MAIN" "the main window"
    ;;
handover)
    e2e_setup wayland_handover
    start_weston xwayland
    first_login
    to_main
    first_run_settings "Ada Lovelace" "$ADVICE"
    first=$ZV_PID
    printf 'handed over\n' >"$E2E_RUN/files/handed.txt"
    "$PROBE" encrypt "$E2E_RUN/files/handed.txt" 'Zq7#mK2p!Xw9' >/dev/null || fail "cannot make the file to hand over"
    handed=$(ls "$E2E_RUN"/files/*.zve | head -1)
    zv_start "$handed"
    zv_wait_exit "$ZV_PID" 20
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    dialog=$(wait_shown "Decrypt A File:" "" 15) || fail "the handed file opened no decrypt dialog"
    try_until 5 window_active "$dialog"
    shot decrypt
    window_active "$dialog" || fail "the decrypt dialog did not get the keyboard"
    press "$dialog" Escape
    ;;
idle)
    e2e_setup wayland_idle
    start_weston xwayland
    first_login
    to_main
    SETTINGS=$(wait_shown "Settings:" "" 30) || fail "no settings dialog at the first start"
    set_idle_minutes 1
    first_run_settings "Ada Lovelace" "$ADVICE"
    idle=$("$PROBE" setting "$E2E_RUN/prog/Zelvane.phf" IDLE_TIME) || fail "cannot read the settings"
    [ "$idle" = 1 ] || fail "the idle time saved is $idle, not 1"
    # Eighty seconds of the user moving the pointer over the main window: it stays open.
    eval "$(xdotool getwindowgeometry --shell "$MAIN")"
    start_s=$(date +%s)
    step=0
    while [ $(($(date +%s) - start_s)) -lt 80 ]; do
        kill -0 "$ZV_PID" 2>/dev/null || fail "the program closed while the user moved the pointer over it"
        step=$((step + 1))
        # The user's pace, not a wait for the program.
        xdotool mousemove --window "$MAIN" $((100 + (step % 2) * 200)) $((150 + (step % 3) * 60)) sleep 2
    done
    shot moving
    # Then the user leaves it alone: it closes itself within a minute and a little.
    stopped_s=$(date +%s)
    zv_wait_exit "$ZV_PID" 90
    left=$(($(date +%s) - stopped_s))
    [ "$left" -ge 55 ] || fail "the program closed after $left s without the user, before its minute"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
