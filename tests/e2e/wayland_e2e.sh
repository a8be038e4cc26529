#!/usr/bin/env bash
# The real program on a Wayland desktop: weston, its output a window inside the run's
# virtual X display (so xdotool can drive it), started by this run with or without
# XWayland. The program is left to choose its platform itself (no QT_QPA_PLATFORM).
#
#   wayland_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SCREEN_SHOT PROBE   (through run_display.sh)
#
#   centred   with XWayland: the program runs through it, and its first-start login, the
#             splash, the main window and the boxes of no window (the advice, a second start's
#             "Duplicate Program:") are centred on the output as on X11, the key pair's report
#             over the settings dialog; the first run's settings take the name as typed
#   handover  with XWayland: a second start hands its file to the running copy, whose
#             decrypt dialog comes forward with the keyboard, also over the settings dialog,
#             and no box says that the settings wait
#   native    without XWayland: the program runs on Wayland itself; behind another
#             program's window and asked to come forward without an activation token, it
#             answers that it could not, and a second start handing it a file gets a box
#             saying so, made the child of the login it belongs to (where a child opens is
#             the compositor's choice: weston puts it anywhere)
#   native_main  without XWayland: a first start keyed on the compositor's keyboard up to
#             the settings dialog, which stands over the main window
#   caps_xwayland, caps_native  with and without XWayland: Caps Lock turned on at the
#             desktop before the start; the login's balloon says so as it shows, and again
#             at the next key while the lock stays on
#   idle      with XWayland: with an idle time of one minute, the program stays open while
#             the user moves the pointer over it and closes itself once the user stops
#   login_click  with XWayland: a click on the login beside its box leaves the box the
#             keyboard: a password typed in two parts around a click is taken whole, and
#             Return spends one try on all that was typed
#   behind    with XWayland, whose window manager brings no window forward when asked: the
#             login under another program's maximised window is handed a file, and one box
#             of the running copy says it waits for the master password; the main window
#             covered, a handed file's dialog comes forward without a box; a second start
#             while it is covered says the window is behind another, in one box
#
# The compositor's own view of its windows (titles, process ids, places, stacking) comes
# from its debug interface (weston-debug scene-graph). Screenshots of the compositor's
# output go to BUILD_DIR/e2e-shots/wayland-SCENARIO-*.png.

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SHOT=$5
PROBE=$6
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

OUTER_DISPLAY=$DISPLAY

# Weston on the virtual display; with "xwayland" its X server becomes DISPLAY, so the
# library's window searches and keys reach the program's windows there.
start_weston() {
    local log="$E2E_RUN/weston.log" xwayland=()
    [ "$1" = xwayland ] && xwayland=(--xwayland)
    WAYLAND_SOCKET_NAME="zv-wayland-$$"
    # No fading windows: a screenshot shows the windows that are there. No key repeats: a busy
    # machine may hold a typed key down longer than the repeat delay, and the key would come
    # twice (the desktop tells its clients and XWayland not to repeat).
    printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
        >"$E2E_RUN/weston.ini"
    printf '[keyboard]\nrepeat-rate=0\nrepeat-delay=60000\n' >>"$E2E_RUN/weston.ini"
    # No on-screen keyboard: the runs type on the compositor's keyboard, and its panel would
    # cover the lower part of the output whenever a box for text has the keyboard.
    printf '[input-method]\npath=\n' >>"$E2E_RUN/weston.ini"
    weston --config="$E2E_RUN/weston.ini" --backend=x11-backend.so "${xwayland[@]}" --debug --idle-time=0 \
        --socket="$WAYLAND_SOCKET_NAME" --width=1024 --height=768 --log="$log" >"$E2E_RUN/weston.out" 2>&1 &
    E2E_PIDS+=("$!")
    weston_ready() {
        [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] &&
            { [ "$1" != xwayland ] || grep -q "xserver listening on display" "$log"; }
    }
    try_until 60 weston_ready "$1" || fail "weston did not start within 60 s: $(tail -5 "$log")"
    # The compositor's window holds the virtual display's keyboard from the start, as a desktop
    # the user sits at does: a key typed later moves no focus there, and the compositor never
    # takes the keyboard from its own windows on the way.
    output_window() {
        OUTPUT=$(DISPLAY=$OUTER_DISPLAY xdotool search --class "^Weston Compositor$" 2>/dev/null | head -1)
        [ -n "$OUTPUT" ]
    }
    try_until 60 output_window || fail "no compositor window on the virtual display"
    DISPLAY=$OUTER_DISPLAY xdotool windowfocus --sync "$OUTPUT" || fail "the compositor's window takes no keyboard"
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

# The compositor's output window on the virtual display: what a user of that desktop sees.
shot() {
    local output
    mkdir -p "$ZV_BUILD_DIR/e2e-shots"
    output=$(DISPLAY=$OUTER_DISPLAY xdotool search --class "^Weston Compositor$" 2>/dev/null | head -1)
    DISPLAY=$OUTER_DISPLAY "$SHOT" "$ZV_BUILD_DIR/e2e-shots/wayland-$SCENARIO-$1.png" $output ||
        fail "no screenshot $1"
}

# The compositor's top-level windows, frontmost first: "PID LEFT TOP RIGHT BOTTOM TITLE" a line.
scene_windows() {
    timeout 10 weston-debug scene-graph 2>/dev/null | awk '
        /role xdg_toplevel/ && match($0, /top-level window \x27.*\x27 of /) {
            title = substr($0, RSTART + 18, RLENGTH - 23); pid = $0
            sub(/.*PID /, "", pid); sub(/,.*/, "", pid); want = 1; next
        }
        want && /position:/ {
            gsub(/[(),>-]/, " "); print pid, $2, $3, $4, $5, title; want = 0
        }'
}

# SCENE: the compositor's line for the top-level window of that title; status 1 when it
# shows none.
scene_has() { SCENE=$(scene_windows | awk -v t="$1" '{ line = $0; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, "") }
                                                   $0 == t { print line; exit }') && [ -n "$SCENE" ]; }
scene_lacks() { ! scene_has "$1"; }
wait_scene() { try_until "$2" scene_has "$1" || fail "the compositor shows no window \"$1\" within $2 s"; }

# The title of the window the program's top-level window of that title was made the child
# of, as its Wayland connection told the compositor (the program started with WAYLAND_DEBUG).
parent_title() {
    awk -v t="$1" '
        match($0, /xdg_toplevel@[0-9]+\.set_title\(".*"\)/) {
            s = substr($0, RSTART, RLENGTH); id = s; sub(/\..*/, "", id)
            sub(/^[^"]*"/, "", s); sub(/"\)$/, "", s); title[id] = s
        }
        match($0, /xdg_toplevel@[0-9]+\.set_parent\((xdg_toplevel@[0-9]+|nil)\)/) {
            s = substr($0, RSTART, RLENGTH); id = s; sub(/\..*/, "", id)
            sub(/.*\(/, "", s); sub(/\)/, "", s); parent[id] = s
        }
        match($0, /xdg_toplevel@[0-9]+\.destroy\(\)/) {
            s = substr($0, RSTART, RLENGTH); sub(/\..*/, "", s)
            if (title[s] == t) found = (parent[s] in title) ? title[parent[s]] : ""
            delete title[s]; delete parent[s]
        }
        END {
            for (id in title) if (title[id] == t) found = (parent[id] in title) ? title[parent[id]] : ""
            print found
        }' "$E2E_RUN/zelvane.out"
}

# The window's centre lies at the output's centre; its frame's title bar may lift it a little.
is_centred() {
    local w=$1 X=0 Y=0 W=0 H=0 SW SH
    eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
                                     /^ *Width:/ {print "W=" $2} /^ *Height:/ {print "H=" $2}')"
    read -r SW SH < <(xdotool getdisplaygeometry)
    local dx=$((X + W / 2 - SW / 2)) dy=$((Y + H / 2 - SH / 2))
    PLACE="$W x $H at $X,$Y on $SW x $SH"
    [ "${dx#-}" -le 16 ] && [ "${dy#-}" -le 40 ]
}
centred() { is_centred "$1" || fail "$2 is not centred: $PLACE"; }

# The window's centre lies at the centre of the window OVER, as above.
over() {
    local w=$1 over=$2 X=0 Y=0 W=0 H=0 cx cy
    eval "$(xwininfo -id "$over" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
                                        /^ *Width:/ {print "W=" $2} /^ *Height:/ {print "H=" $2}')"
    cx=$((X + W / 2)) cy=$((Y + H / 2))
    eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
                                     /^ *Width:/ {print "W=" $2} /^ *Height:/ {print "H=" $2}')"
    local dx=$((X + W / 2 - cx)) dy=$((Y + H / 2 - cy))
    [ "${dx#-}" -le 16 ] && [ "${dy#-}" -le 40 ] || fail "$3 is not centred over its window: $W x $H at $X,$Y, that window's centre $cx,$cy"
}

window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# The first start up to the main window: the password picked and confirmed, the advice
# answered when it comes. LOGIN is the first login, MAIN the main window.
first_login() {
    local w
    zv_start
    LOGIN=$(wait_window "User Authorization:" 60) || fail "no login: $(cat "$E2E_RUN/zelvane.out")"
    wait_shown "User Authorization:" "" 60 >/dev/null || fail "the login is not shown"
}

to_main() {
    local w
    log_in "$LOGIN"
    w=$(wait_other_window "User Authorization:" "$LOGIN" 60) || fail "no confirmation asked"
    log_in "$w"
    advice_then_main
}

# Clicks the control named CONTROL of the window titled TITLE, whose form's class is FORM.
# Weston's X window manager never tells a window where its frame went, so the program's own
# idea of its places is off by the frame's: the compositor's place of the window (the X
# server's, which it keeps) less the program's place of its form's inside is added to the
# control's place as the program gives it.
click_named() {
    local title=$1 form=$2 control=$3 clicks=${4:-1} w X Y fl ft left top width height
    w=$(wait_shown "$title" "" 60) || fail "no shown window \"$title\""
    control_rect "$title" "$form"
    read -r fl ft width height <<<"$RECT"
    eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}')"
    control_rect "$title" "$control"
    read -r left top width height <<<"$RECT"
    focus_window "$w"
    xdotool mousemove $((X + left - fl + width / 2)) $((Y + top - ft + height / 2)) click --repeat "$clicks" --delay 80 1 ||
        fail "cannot click $control of \"$title\""
}

# The first start's settings dialog answered with NAME; OLD: an "Info:" box already answered.
first_run_settings() {
    local name=$1 old=${2:-} w box
    w=$(wait_shown "Settings:" "" 60) || fail "no settings dialog at the first start"
    # The click went into the name box, not beside it. A key typed before a busy desktop moved
    # the keyboard to the box the run clicked before (the idle time) may have landed here: the
    # box is emptied first, and typed into again when it does not show the name.
    local try
    for ((try = 0; try < 3; try++)); do
        click_named "Settings:" TPermDialog pName
        xdotool key ctrl+a BackSpace
        type_into "$w" "$name"
        shows_text "Settings:" pName "$name" 10 && break
    done
    wait_text "Settings:" pName "$name"
    xdotool key Return
    box=$(wait_shown "Info:" "$old" 60) || fail "no report of the key pair"
    press "$box" Return
    wait_gone "Settings:" 60 "the settings dialog stayed open"
}

# The idle time (minutes) typed into the settings dialog's minute box; an open decrypted
# copy's own close time, which must be shorter, is turned off.
set_idle_minutes() {
    local box value
    # A click that a balloon of the dialog took (the idle time's own warning comes up beside
    # the next box while the first is typed) leaves the box as it was: the user clicks and
    # types again.
    local try
    for box in pMinute:"$1" pFileMinute:0; do
        value=${box#*:}
        for ((try = 0; try < 3; try++)); do
            click_named "Settings:" TPermDialog "${box%%:*}" 2
            xdotool key ctrl+a BackSpace
            type_into "$SETTINGS" "$value"
            shows_text "Settings:" "${box%%:*}" "$value" 10 && break
        done
        wait_text "Settings:" "${box%%:*}" "$value"
    done
}

# A key pressed on the compositor's keyboard (TIMES times, once unless given): into the
# window that has the keyboard there.
compositor_key() {
    local output
    output=$(DISPLAY=$OUTER_DISPLAY xdotool search --class "^Weston Compositor$" 2>/dev/null | head -1)
    [ -n "$output" ] || fail "no compositor window on the virtual display"
    DISPLAY=$OUTER_DISPLAY xdotool windowfocus --sync "$output" key --delay 10 --repeat "${2:-1}" "$1" ||
        fail "cannot press $1"
}

# What the program's Wayland connection was told of the compositor's keyboard (the program
# started with WAYLAND_DEBUG): the title of the window whose surface has it, "(none)" when
# none has, and " (an older one)" after the title when a newer window of that title is
# there, the one a user would type into. With "surface": that surface's name instead.
keyboard_window() {
    awk -v what="${1:-title}" '
        function object(text, kind) { return match(text, kind "@[0-9]+") ? substr(text, RSTART, RLENGTH) : "" }
        /-> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ { surface_of[object($0, "xdg_surface")] = object($0, "wl_surface") }
        /-> xdg_surface@[0-9]+\.get_toplevel\(/ {
            top = substr($0, index($0, "new id ")); top = object(top, "xdg_toplevel")
            toplevel_surface[top] = surface_of[object($0, "xdg_surface")]
        }
        match($0, /-> xdg_toplevel@[0-9]+\.set_title\(".*"\)/) {
            s = substr($0, RSTART, RLENGTH); top = object(s, "xdg_toplevel")
            sub(/^[^"]*"/, "", s); sub(/"\)$/, "", s)
            title[toplevel_surface[top]] = s; newest[s] = toplevel_surface[top]
        }
        /-> xdg_toplevel@[0-9]+\.destroy\(\)/ { delete title[toplevel_surface[object($0, "xdg_toplevel")]] }
        /wl_keyboard@[0-9]+\.enter\(/ { focus = object($0, "wl_surface") }
        /wl_keyboard@[0-9]+\.leave\(/ { if (object($0, "wl_surface") == focus) focus = "" }
        END {
            if (what == "surface") print focus
            else if (focus == "") print "(none)"
            else if (!(focus in title)) print "(a surface without a window title)"
            else print title[focus] (newest[title[focus]] == focus ? "" : " (an older one)")
        }' "$E2E_RUN/zelvane.out"
}
keyboard_in() { [ "$(keyboard_window)" = "$1" ]; }

# The key presses the program heard on one of its keyboards after line MARK of its output,
# the Shift keys (42 and 54) left out: one for each character that reached it.
keys_heard_since() {
    tail -n +"$(($1 + 1))" "$E2E_RUN/zelvane.out" |
        awk 'match($0, /wl_keyboard@[0-9]+\.key\([0-9]+, [0-9]+, [0-9]+, 1\)/) {
                 s = substr($0, RSTART, RLENGTH); k = substr(s, 1, index(s, ".") - 1)
                 split(substr(s, index(s, "(") + 1), a, ", ")
                 if (first == "") first = k
                 if (k == first && a[3] != 42 && a[3] != 54) n++
             }
             END { print n + 0 }'
}

# Fails the run with WHAT and all the run saw of the login: a picture of the output, the
# compositor's windows, where its keyboard is, the login's message, and how many keys of
# the last try reached the program.
log_in_failed() {
    local output message="(not readable)"
    output=$(DISPLAY=$OUTER_DISPLAY xdotool search --class "^Weston Compositor$" 2>/dev/null | head -1)
    mkdir -p "$ZV_BUILD_DIR/e2e-shots"
    DISPLAY=$OUTER_DISPLAY "$SHOT" "$ZV_BUILD_DIR/e2e-shots/wayland-$SCENARIO-login-failed.png" $output ||
        echo "no picture of the failed login" >&2
    if [ -x "${ZV_AUTOMATION_PEER:-}" ]; then
        if control_text "User Authorization:" pMessage; then
            message="\"$TEXT\""
        else
            message="(not readable: $(tr '\n' ' ' <"$E2E_RUN/automation.err" 2>/dev/null))"
        fi
    fi
    echo "--- the program's last keyboard events:" >&2
    grep -E 'wl_keyboard@[0-9]+\.(enter|leave)\(' "$E2E_RUN/zelvane.out" | tail -n 6 >&2
    echo "--- the compositor's last lines:" >&2
    tail -n 15 "$E2E_RUN/weston.log" >&2
    fail "$1; the compositor's windows: $(scene_windows | tr '\n' '|'); its keyboard is in: $(keyboard_window);" \
        "the login says: $message; characters the program heard in the last try: ${KEYS_HEARD:-none typed}" \
        "of ${#PASSWORD}; picture: e2e-shots/wayland-$SCENARIO-login-failed.png"
}

# The master password typed on the compositor's keyboard into the newest login, until DONE...
# (a command) holds; the program started with WAYLAND_DEBUG. As on X, no Return follows: the
# login takes a complete password by itself, and one that a key missed is emptied and typed
# again. Keys typed before the compositor has given the login its keyboard go nowhere (a new
# window gets it a while after it shows, and a closing one may still hold it), so every try
# waits for that first; and the keys of a retry go only to the login the try typed into,
# never into a box or another login that came meanwhile.
compositor_log_in() {
    local try mark login
    KEYS_HEARD=""
    for ((try = 0; try < 3; try++)); do
        try_until 60 keyboard_in "User Authorization:" ||
            log_in_failed "the login did not get the compositor's keyboard within 60 s (try $((try + 1)))"
        login=$(keyboard_window surface)
        mark=$(wc -l <"$E2E_RUN/zelvane.out")
        compositor_type "$PASSWORD"
        try_until 60 "$@" && return 0
        KEYS_HEARD=$(keys_heard_since "$mark")
        [ "$(keyboard_window surface)" = "$login" ] ||
            log_in_failed "the login did not take the master password, and the keyboard left it (try $((try + 1)))"
        compositor_key BackSpace 25
    done
    log_in_failed "the login did not take the master password in three tries"
}

# Text typed on the compositor's keyboard, into the window that has the keyboard there.
compositor_type() {
    local output
    output=$(DISPLAY=$OUTER_DISPLAY xdotool search --class "^Weston Compositor$" 2>/dev/null | head -1)
    [ -n "$output" ] || fail "no compositor window on the virtual display"
    DISPLAY=$OUTER_DISPLAY xdotool windowfocus --sync "$output" type --delay 25 -- "$1" || fail "cannot type"
}

# Whether the running copy's window titled TITLE answers a request to come forward without
# an activation token with 0. A window that has the keyboard answers 1 truthfully: a caller
# waits for the 0 over the moment another window takes the keyboard.
not_raised() { [ "$("$ZV_AUTOMATION_PEER" --title "$1" --activate "" 2>/dev/null)" = 0 ]; }

# The balloon's fill as the toolkit paints it here (the desktop's tooltip colour), and how
# much of it shows on the output once a balloon's box is there: far more than anything else
# on this desktop has of that colour.
BALLOON_FILL=ffffdc
BALLOON_PIXELS=1500

# The picture NAME of the compositor's output, taken once it is painted and still and (with
# --showing) shows a balloon's box or (with --without) shows none, looked for up to S seconds.
# With BALLOON_EXEC=1 the picture taker replaces the shell, so that a watcher in the
# background is that process itself, which the run ends by its id.
balloon_shot() {
    local output run=()
    output=$(DISPLAY=$OUTER_DISPLAY xdotool search --class "^Weston Compositor$" 2>/dev/null | head -1)
    [ -n "$output" ] || fail "no compositor window on the virtual display"
    mkdir -p "$ZV_BUILD_DIR/e2e-shots"
    [ "${BALLOON_EXEC:-}" = 1 ] && run=(exec)
    DISPLAY=$OUTER_DISPLAY "${run[@]}" /usr/bin/python3 "$E2E_DIR/screenshot.py" "$output" \
        "$ZV_BUILD_DIR/e2e-shots/wayland-$SCENARIO-$1.png" "$2" 0 "$3" "$BALLOON_FILL:$BALLOON_PIXELS"
}
# A watcher of the compositor's output that takes the picture NAME the moment the output
# shows a balloon's box; it ends then (or after five minutes without one).
watch_balloon() {
    BALLOON_EXEC=1 balloon_shot "$1" 300 --showing &
    WATCHER=$!
    E2E_PIDS+=("$WATCHER")
}
# Whether the watcher has ended; with its picture taken when it ended with 0.
balloon_watched() { ! e2e_alive "$WATCHER"; }
balloon_pictured() { wait "$WATCHER"; }
# Presses KEY... (a command) until the watcher has seen the balloon, again whenever a while
# passes without; status 1 when the watcher gave up.
balloon_seen_at_keys() {
    until balloon_watched; do
        "$@"
        try_until 20 balloon_watched
    done
    balloon_pictured
}

# Types FIRST into the login WIN, clicks its control CONTROL as the user would, and types
# REST without giving the window the keyboard again: what the click left is what gets it.
# With SHOT, the screenshot of that name is taken after the click (a whole password typed
# ends the login at once).
typed_around_click() {
    local w=$1 control=$2 first=$3 rest=$4 name=${5:-}
    focus_window "$w"
    xdotool type --delay 25 -- "$first"
    click_named "User Authorization:" TpAuthorize "$control"
    [ -z "$name" ] || shot "$name"
    xdotool type --delay 25 -- "$rest"
}

# Another program's window, maximised over the desktop and with the keyboard, as a user leaves
# a terminal working; COVER is its process. The one before goes first.
cover_with_terminal() {
    uncover
    weston-terminal --maximized --shell=/bin/cat >"$E2E_RUN/terminal.out" 2>&1 &
    COVER=$!
    E2E_PIDS+=("$COVER")
    terminal_in_front() { scene_windows | head -1 | grep -q ' Wayland Terminal$'; }
    try_until 60 terminal_in_front || fail "the terminal is not in front: $(scene_windows)"
}

# The terminal closed, once the compositor has taken it off the desktop.
uncover() {
    [ -n "${COVER:-}" ] || return 0
    kill "$COVER" 2>/dev/null
    wait "$COVER" 2>/dev/null
    COVER=""
    try_until 60 scene_lacks "Wayland Terminal" || fail "the terminal stayed on the desktop"
}

# Milliseconds since the moment MARK (from "date +%s%N") that a run measures.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# The running copy's one box after a hand-over or a second start: it says TEXT, stands in
# front, and goes at Return; the run's screenshot NAME. The run tells how long after the
# moment MARK, the user's last doing (WHAT), it came.
one_box_says() {
    local mark=$1 what=$2 text=$3 name=$4 box
    box=$(wait_shown "Info:" "" 60) || fail "the user was told nothing ($name): $(scene_windows)"
    echo "$name: the box came $(ms_since "$mark") ms after $what"
    box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Info:" 2>/dev/null); }
    try_until 60 box_text || fail "the box is not on the accessibility bus"
    [ "$TEXT" = "$text" ] || fail "the box says \"$TEXT\" ($name)"
    try_until 60 window_active "$box" || fail "the box is not in front ($name)"
    shot "$name"
    [ "$(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null | wc -l)" = 1 ] || fail "more than one box ($name)"
    press "$box" Return
    try_until 60 window_not_shown "Info:" || fail "the box stayed after Return ($name)"
}

case $SCENARIO in
behind)
    e2e_setup wayland_behind
    start_weston xwayland
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    first_login
    first=$ZV_PID
    printf 'handed over\n' >"$E2E_RUN/files/handed.txt"
    "$PROBE" encrypt "$E2E_RUN/files/handed.txt" 'Zq7#mK2p!Xw9' >/dev/null || fail "cannot make the file to hand over"
    handed=$(ls "$E2E_RUN"/files/*.zve | head -1)
    # The login covered: a hand-over cannot bring it forward, and one box says what is wanted.
    cover_with_terminal
    shot login-covered
    zv_start "$handed"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    one_box_says "$(date +%s%N)" "the second copy handed the file over and ended" \
        "Data Zelvane is waiting for your master password: its login is behind another window\n\nThis file opens once you are done with that window:\n   $handed" \
        login-behind-told
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    # Logged in, the file handed over before opens once the settings are answered. The login
    # has the keyboard back once the terminal has gone.
    uncover
    try_until 60 window_active "$LOGIN" || fail "the login did not get the keyboard back: $(scene_windows)"
    to_main
    first_run_settings "Ada Lovelace" "$ADVICE"
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the file handed at the login opened no decrypt dialog"
    press "$dialog" Escape
    try_until 60 window_gone_id "$dialog" || fail "the decrypt dialog stayed after Escape"
    # The main window covered: the handed file's dialog comes forward with the keyboard, and
    # no box holds it up.
    cover_with_terminal
    shot main-covered
    zv_start "$handed"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    mark=$(date +%s%N)
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the handed file opened no decrypt dialog"
    try_until 60 window_active "$dialog" || fail "the decrypt dialog did not come forward: $(scene_windows)"
    echo "main covered: the decrypt dialog had the keyboard $(ms_since "$mark") ms after the second copy ended"
    shot main-covered-dialog
    window_not_shown "Info:" || fail "a box came with the decrypt dialog"
    press "$dialog" Escape
    try_until 60 window_gone_id "$dialog" || fail "the decrypt dialog stayed after Escape"
    # Covered again and started again: the second copy says a copy runs, and the running copy,
    # whose window cannot come forward, says where it is. Its box is the first since the
    # dialog: that dialog, which came forward, told nothing.
    cover_with_terminal
    zv_start
    second=$ZV_PID
    box=$(wait_shown "Duplicate Program:" "" 60) || fail "no \"Duplicate Program:\" box"
    shot duplicate
    mark=$(date +%s%N)
    press "$box" Return
    zv_wait_exit "$second" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    one_box_says "$mark" "the user answered the second copy's box" \
        'Data Zelvane is already started: its window "The Data Zelvane" is behind another window' second-start-told
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    ;;
login_click)
    e2e_setup wayland_login_click
    start_weston xwayland
    first_login
    typed_around_click "$LOGIN" pMessage "${PASSWORD:0:10}" "${PASSWORD:10}" login-click-half-typed
    try_until 60 window_gone_id "$LOGIN" || fail "the master password typed around a click was not taken whole"
    w=$(wait_other_window "User Authorization:" "$LOGIN" 60) || fail "no confirmation asked"
    wait_shown "User Authorization:" "" 60 >/dev/null || fail "the confirmation is not shown"
    typed_around_click "$w" EditLabel abc def
    xdotool key Return
    wait_text "User Authorization:" pMessage "Try again - 4 more attempts left"
    shot login-click-try-again
    typed_around_click "$w" pMessage "${PASSWORD:0:10}" "${PASSWORD:10}"
    try_until 60 window_gone_id "$w" || fail "the confirmation typed around a click was not taken whole"
    advice_then_main
    ;;
centred)
    e2e_setup wayland_centred
    start_weston xwayland
    first_login
    shot login
    centred "$LOGIN" "the first start's login"
    log_in "$LOGIN"
    w=$(wait_other_window "User Authorization:" "$LOGIN" 60) || fail "no confirmation asked"
    log_in "$w"
    # The advice to keep the new master password comes while no window of the program is on
    # the screen; a loaded machine may show the main window first.
    ADVICE=""
    try_until 60 advice_or_main || fail "neither the advice nor the main window came"
    if [ -n "$ADVICE" ]; then
        wait_shown "Info:" "" 60 >/dev/null || fail "the advice box is not shown"
        shot advice
        centred "$ADVICE" "the advice box"
        press "$ADVICE" Return
    fi
    MAIN=$(wait_shown "The Data Zelvane" "" 60) || fail "no main window after the login"
    shot splash
    centred "$MAIN" "the main window with its splash"
    # The first run's settings take the name as typed, with no click into the name box.
    w=$(wait_shown "Settings:" "" 60) || fail "no settings dialog at the first start"
    focus_window "$w"
    xdotool type --delay 40 -- "Ada Lovelace" || fail "cannot type the name"
    wait_text "Settings:" pName "Ada Lovelace"
    shot settings-typed
    xdotool key Return
    box=$(wait_shown "Info:" "$ADVICE" 60) || fail "no report of the key pair"
    shot key-pair-box
    over "$box" "$w" "the key-pair box"
    press "$box" Return
    wait_gone "Settings:" 60 "the settings dialog stayed open"
    shot main
    centred "$MAIN" "the main window"
    # A second start says that a copy runs, in a box of a process with no window of its own.
    first=$ZV_PID
    zv_start
    box=$(wait_shown "Duplicate Program:" "" 60) || fail "no \"Duplicate Program:\" box"
    shot duplicate-box
    centred "$box" "the \"Duplicate Program:\" box"
    press "$box" Return
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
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
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the handed file opened no decrypt dialog"
    try_until 60 window_active "$dialog"
    shot decrypt
    window_active "$dialog" || fail "the decrypt dialog did not get the keyboard"
    press "$dialog" Escape
    try_until 60 window_not_shown "Decrypt A File:" || fail "the decrypt dialog stayed after Escape"
    # With the settings open, a handed file's dialog comes over them, and no box says that the
    # settings are behind another window.
    click_control "The Data Zelvane" GearBtn
    wait_shown "Settings:" "" 60 >/dev/null || fail "the gear button opened no settings dialog"
    zv_start "$handed"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the handed file opened no decrypt dialog over the settings"
    try_until 60 window_active "$dialog" || fail "the decrypt dialog over the settings did not get the keyboard"
    try_until 3 window_shown "Info:" && fail "a box said a window waits, though the file opened"
    shot decrypt-over-settings
    press "$dialog" Escape
    try_until 60 window_not_shown "Decrypt A File:" || fail "the decrypt dialog stayed after Escape"
    window_shown "Settings:" || fail "the settings went with the decrypt dialog"
    ;;
native)
    e2e_setup wayland_native
    start_weston native
    # The accessibility bus runs before the program, which then shows its windows there.
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WAYLAND_DEBUG=client
    zv_start
    unset WAYLAND_DEBUG
    wait_scene "User Authorization:" 60
    read -r pid _ <<<"$SCENE"
    [ "$pid" = "$ZV_PID" ] || fail "the login is not the program's own Wayland window: $SCENE"
    shot login
    # Another program's window opens over the login and takes the keyboard.
    weston-flower >"$E2E_RUN/flower.out" 2>&1 &
    E2E_PIDS+=("$!")
    wait_scene Flower 60
    e2e_need_automation_peer
    try_until 60 not_raised "User Authorization:" ||
        fail "the login behind another window answered that it came forward"
    [ "$(scene_windows | head -1 | awk '{print $NF}')" = Flower ] ||
        fail "the login came forward after all: $(scene_windows)"
    shot behind
    # A second start hands a file over: the running copy cannot come forward and says so.
    printf 'handed over\n' >"$E2E_RUN/files/handed.txt"
    "$PROBE" encrypt "$E2E_RUN/files/handed.txt" 'Zq7#mK2p!Xw9' >/dev/null || fail "cannot make the file to hand over"
    handed=$(ls "$E2E_RUN"/files/*.zve | head -1)
    first=$ZV_PID
    zv_start "$handed"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    wait_scene "Info:" 60
    read -r pid _ <<<"$SCENE"
    [ "$pid" = "$first" ] || fail "the box is not the running copy's: $SCENE"
    over=$(parent_title "Info:")
    [ "$over" = "User Authorization:" ] || fail "the box stands over \"$over\", not over the login"
    box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Info:" 2>/dev/null); }
    try_until 60 box_text || fail "the box is not on the accessibility bus"
    [ "$TEXT" = "Data Zelvane is waiting for your master password: its login is behind another window\n\nThis file opens once you are done with that window:\n   $handed" ] ||
        fail "the box says \"$TEXT\""
    shot box
    compositor_key Return
    try_until 60 scene_lacks "Info:" || fail "the box stayed after Return"
    ;;
idle)
    e2e_setup wayland_idle
    start_weston xwayland
    first_login
    to_main
    SETTINGS=$(wait_shown "Settings:" "" 60) || fail "no settings dialog at the first start"
    set_idle_minutes 1
    first_run_settings "Ada Lovelace" "$ADVICE"
    wait_setting "$E2E_RUN/prog/Zelvane.phf" IDLE_TIME 1
    # Eighty seconds of the user moving the pointer over the main window, on the desktop's
    # own pointer (the compositor's, through its output window): the program stays open.
    eval "$(xwininfo -id "$MAIN" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}')"
    # The pointer comes onto the compositor's output window from outside it, as a user's
    # does: the compositor follows a pointer only once it has entered its window, and the
    # virtual display starts with the pointer already inside.
    DISPLAY=$OUTER_DISPLAY xdotool mousemove 1100 900
    start_s=$SECONDS
    step=0
    while [ $((SECONDS - start_s)) -lt 80 ]; do
        kill -0 "$ZV_PID" 2>/dev/null || fail "the program closed while the user moved the pointer over it"
        step=$((step + 1))
        DISPLAY=$OUTER_DISPLAY xdotool mousemove $((X + 100 + (step % 2) * 200)) $((Y + 150 + (step % 3) * 60))
        last_move=$(date +%s%N)
        # The user's pace, not a wait for the program.
        DISPLAY=$OUTER_DISPLAY xdotool sleep 2
    done
    shot moving
    # Then the user leaves it alone: it closes itself once a minute has passed since the last
    # move, which reached it after the move was made; a loaded machine may close it later.
    zv_wait_exit "$ZV_PID" 120
    left=$(ms_since "$last_move")
    [ "$ZV_RC" = 0 ] || fail "the program ended with $ZV_RC"
    echo "the program closed $left ms after the last move of the pointer"
    [ "$left" -ge 60000 ] || fail "the program closed $left ms after the last move, before its minute"
    ;;
native_main)
    # A first start on Wayland itself up to its settings dialog, keyed on the compositor's
    # keyboard: the dialog stands over the main window, whose banner stays drawn under it.
    e2e_setup wayland_native_main
    start_weston native
    export WAYLAND_DEBUG=client
    zv_start
    unset WAYLAND_DEBUG
    wait_scene "User Authorization:" 60
    # The confirmation is a login of its own.
    confirmation_asked() { [ "$(grep -c 'set_title("User Authorization:")' "$E2E_RUN/zelvane.out")" -ge 2 ]; }
    compositor_log_in confirmation_asked
    wait_scene "User Authorization:" 60
    # The advice to keep the new password safe comes in boxes of its own, answered as they
    # come, until the settings dialog does.
    after_login() { scene_has "Info:" || scene_has "Settings:"; }
    compositor_log_in after_login
    settings_after_boxes() {
        scene_has "Settings:" && return 0
        scene_has "Info:" && compositor_key Return
        return 1
    }
    try_until 90 settings_after_boxes || fail "no settings dialog at the first start: $(scene_windows)"
    over=$(parent_title "Settings:")
    [ "$over" = "The Data Zelvane" ] || fail "the settings dialog stands over \"$over\", not over the main window"
    shot settings
    ;;
caps_xwayland | caps_native)
    # The user turns Caps Lock on at the desktop, then starts the program: the desktop tells
    # the program once its login has the keyboard (XWayland's X server learns it only then),
    # and the login's balloon says so at once.
    e2e_setup "wayland_$SCENARIO"
    if [ "$SCENARIO" = caps_xwayland ]; then start_weston xwayland; else start_weston native; fi
    compositor_key Caps_Lock
    # Watched on the compositor's output from before the start, as the user sees it: the
    # balloon lasts a moment, which a busy machine may let pass between two requests of the
    # run's, but not between two looks of a watcher that waits for nothing else.
    watch_balloon login-caps-lock
    zv_start
    if [ "$SCENARIO" = caps_xwayland ]; then
        wait_shown "User Authorization:" "" 60 >/dev/null || fail "the login is not shown"
    else
        wait_scene "User Authorization:" 60
    fi
    # As it shows, without a key; one that the compositor had no time to put on its output
    # before it went is brought back by a key that types nothing, as while Caps Lock stays on
    # every key does.
    shift_key() { compositor_key Shift_L; }
    try_until 60 balloon_watched
    balloon_seen_at_keys shift_key || fail "no balloon at the login, nor at a key"
    # It goes after a while, from the login and then from the output; only then can a
    # balloon on the output be a new one.
    try_until 60 balloon_gone "User Authorization:" || fail "the balloon stayed"
    balloon_shot login-caps-lock-gone 60 --without || fail "the output kept showing the balloon"
    # The next key while Caps Lock is still on: the warning comes back.
    watch_balloon login-caps-lock-again
    balloon_seen_at_keys shift_key || fail "no balloon at a key while Caps Lock stays on"
    try_until 60 balloon_gone "User Authorization:" || fail "the balloon stayed"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
