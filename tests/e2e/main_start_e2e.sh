#!/usr/bin/env bash
# The start of the real program: the installer's window, a running copy, the hand-over of
# a start file, and the master-password login.
#
#   main_start_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR     (through run_display.sh)
#
#   caps_lock  Caps Lock on before the start: the login's balloon says so as it shows,
#              and again at the next key while the lock stays on
#   first_login_return  a first start with a master password of the longest length, taken
#              at its last character: the Return pressed after it, and one more, spend no try
#              of the confirmation, which still asks for the password again
#   login_covered  under openbox, the login covered by a maximised window: a second start
#              brings it forward, or one box says it could not
#   login_declined  under a window manager that declines to bring the login forward and
#              marks it instead: the hand-over says so in one box, at once
#   login_click  a click on the login beside its box (its message, its label) leaves the box
#              the keyboard: a password typed in two parts around a click is taken whole, and
#              Return spends one try on all that was typed
#   temp_space  the program started from a folder named temp, which counts as temporary space:
#              the first setting it cannot save is told in a plain box, with where to start it
#              instead, and no debugging report comes (through run_display.sh --session-bus)
#   handover_relative  a start file named relative to the folder the copy was started from:
#              the running copy is handed its whole name
#   login_queue  a first copy started with a relative name, two more handed over while its
#              login waits (one as "sub/../name"): after the login every one opens, in the
#              order handed, by its tidy whole name (PROBE, a fifth argument, makes the files)
#   dialog_covered  under openbox, a handed file's decrypt dialog covered by another program's
#              maximised window: two more files handed to it; one box, at once, says what
#              waits, none stacks on it, and each file opens in turn once the one before is
#              closed (PROBE makes the files; the box is read from the accessibility bus)
#   dialog_declined  the same under the window manager that declines: the box must come
#   handover_missing  a second start given a file that is not there: its box names the file
#              beside the words that a copy runs, and nothing is handed over
#   settings_covered  under openbox, the settings dialog covered by another program's window:
#              a handed file's decrypt dialog comes forward over it, and no box says that the
#              settings wait behind another window (PROBE makes the file)
#   settings_declined  the same under the window manager that declines: the one box names the
#              handed file's dialog, never the settings
#   main_declined  under the window manager that declines, the main window beside another
#              program's: a handed file's dialog that cannot come forward is there, and one
#              box names the file it opened (PROBE, a fifth argument, makes the file; the
#              box is read from the accessibility bus: through run_display.sh --session-bus)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
PROBE=${5:-}
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

# The log's RG_SEND_BLOCK requests against the name: the first wparam is the byte count,
# every further one 0, and the blocks' bytes are the name's UTF-8 with zero fill.
check_blocks() {
    local name=$1 expected count bytes="" first=1 line wparam
    expected=$(hex_of "$name")
    count=$((${#expected} / 2))
    while [ $((${#expected} % 16)) -ne 0 ]; do expected="${expected}00"; done
    grep -q "name=RG_SEND_BLOCK" "$PEER_LOG" || fail "no hand-over reached the peer"
    while read -r line; do
        wparam=$(sed -n 's/.* wparam=\([0-9]*\) .*/\1/p' <<<"$line")
        if [ $first -eq 1 ]; then
            [ "$wparam" = "$count" ] || fail "first block announces $wparam bytes, not $count"
            first=0
        else
            [ "$wparam" = 0 ] || fail "a further block has wparam $wparam"
        fi
        bytes="$bytes$(sed -n 's/.* bytes=\([0-9a-f]*\) .*/\1/p' <<<"$line")"
    done < <(grep "name=RG_SEND_BLOCK" "$PEER_LOG")
    [ "$bytes" = "$expected" ] || fail "blocks carry $bytes, not $expected"
}

# Watches for a window of that title while the process runs; fails if one shows.
never_shows() {
    local title=$1 pid=$2 seconds=$3
    ended_without() {
        [ -n "$(find_window "$title")" ] && fail "a window \"$title\" was shown"
        ! kill -0 "$pid" 2>/dev/null
    }
    try_until "$seconds" ended_without || fail "process $pid did not end within $seconds s"
}

# Whether window A lies above window B (the root's children come bottom first).
above() {
    local order a b
    order=$(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p')
    a=$(grep -n "^$(printf '0x%x' "$1")\$" <<<"$order" | cut -d: -f1)
    b=$(grep -n "^$(printf '0x%x' "$2")\$" <<<"$order" | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]
}

# A window manager on the run's display, running once it has said so on the root window.
start_window_manager() {
    command -v openbox >/dev/null || fail "openbox is needed for this run (scripts/setup installs it)"
    openbox --sm-disable >"$E2E_RUN/openbox.out" 2>&1 &
    E2E_PIDS+=("$!")
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    try_until 60 wm_running || fail "openbox did not start: $(tail -3 "$E2E_RUN/openbox.out")"
}

# The window manager of declining_wm.py on the run's display; it declines requests to
# come forward once the file $E2E_RUN/decline exists.
start_declining_wm() {
    /usr/bin/python3 "$E2E_DIR/declining_wm.py" "$E2E_RUN/wm.ready" "$E2E_RUN/decline" >"$E2E_RUN/wm.out" 2>&1 &
    E2E_PIDS+=("$!")
    wm_ready() { [ -s "$E2E_RUN/wm.ready" ]; }
    try_until 60 wm_ready || fail "the declining window manager did not start: $(tail -3 "$E2E_RUN/wm.out")"
}

# A first copy at its login (its id FIRST, the login LOGIN), a start file NAME for a
# hand-over, and another program's window OTHER, which says TEXT.
login_beside_other() {
    command -v xmessage >/dev/null || fail "xmessage (x11-utils) is needed for this run"
    name="$E2E_RUN/files/$1.zve"
    printf 'x' >"$name"
    zv_start
    first=$ZV_PID
    login=$(wait_shown "User Authorization:" "" 60) || fail "no login in the first copy"
    xmessage -title "Elsewhere" "$2" >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    other=$(wait_shown "Elsewhere" "" 60) || fail "no other window"
}

height_of() { xwininfo -id "$1" | awk '/^ *Height:/ {print $2}'; }

active_window() { xdotool getactivewindow 2>/dev/null; }
is_active() { [ "$(active_window)" = "$1" ]; }

# The whole screen, as the user sees it.
screen_shot() {
    local root
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    screenshot "$(printf '%d' "$root")" "$1"
}

# WINDOW maximised and active above BELOW, as a user leaves it working in another program.
cover_with() {
    local window=$1 below=$2
    xdotool windowsize "$window" 100% 100% || fail "cannot maximise the other window"
    xdotool windowactivate "$window" 2>/dev/null
    try_until 60 is_active "$window" || fail "the other window did not become active"
    is_active "$below" && fail "the covered window is still active"
    # The user works in it: a click and a key there are the user's last doings.
    xdotool mousemove --window "$window" 200 200 click 1 key shift || fail "cannot click the other window"
    # What a program the user types into tells the window manager of it (xmessage does not).
    /usr/bin/python3 "$E2E_DIR/user_time.py" "$window" || fail "cannot stamp the other window"
    try_until 60 is_active "$window" || fail "the other window lost the keyboard"
    return 0
}

# WINDOW came forward with the keyboard, or one box of the running copy says it could not,
# itself in front where the user sees it. Screenshots of what the user then sees.
forward_or_told() {
    local window=$1 name=$2 box
    told() {
        box=$(window_other "Info:" "" --onlyvisible && echo "$FOUND") && [ -n "$box" ]
    }
    forward_or_box() { is_active "$window" || told; }
    try_until 60 forward_or_box || fail "the login neither came forward nor was the user told ($name)"
    if told; then
        try_until 60 is_active "$box" || fail "the box saying so is not in front ($name)"
        screen_shot "covered-$name-told"
        press "$box" Return
        try_until 60 window_not_shown "Info:" || fail "the box stayed ($name)"
        [ "$(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null | wc -l)" = 0 ] || fail "more than one box ($name)"
    else
        screen_shot "covered-$name-forward"
    fi
}

# Types FIRST into the login WIN, clicks its control CONTROL as the user would, and types
# REST without giving the window the keyboard again: what the click left is what gets it.
# With SHOT, the screenshot of that name is taken after the click (a whole password typed
# ends the login at once).
typed_around_click() {
    local w=$1 control=$2 first=$3 rest=$4 name=${5:-}
    focus_window "$w"
    xdotool type --delay 25 -- "$first"
    click_control "User Authorization:" "$control"
    [ -z "$name" ] || screenshot "$w" "$name"
    xdotool type --delay 25 -- "$rest"
}


# Containers NAME... made by the engine under SECRET in the run's files folder; their
# paths in MADE, in order.
make_containers() {
    local name plain
    MADE=()
    for name in "$@"; do
        plain="$E2E_RUN/files/$name.txt"
        printf '%s\n' "$name" >"$plain"
        MADE+=("$("$PROBE" encrypt "$plain" 'Zq7#mK2p!Xw9')") || fail "the engine cannot encrypt $name"
        rm -f "$plain"
    done
}

# Starts a copy in the run's files folder with the start file NAME, as the user there would.
zv_start_in_files() {
    cd "$E2E_RUN/files" || fail "cannot enter $E2E_RUN/files"
    zv_start "$1"
    cd "$OLDPWD" || fail "cannot go back to $OLDPWD"
}

# The decrypt dialogs that follow, one for each of the files PATH..., in order: each shows
# its file by its whole name, and closing it brings the next.
# Whether the dialog WINDOW went with an Escape. A window manager that declines to bring
# windows forward may take the keyboard back between the focus and the key, so the key is
# given again, while the dialog is there and holds the focus, until it goes.
escaped() {
    window_gone_id "$1" && return 0
    window_focused "$1" && xdotool key Escape
    try_until 10 window_gone_id "$1"
}

dialogs_in_turn() {
    local path dialog shot=$1
    shift
    for path in "$@"; do
        dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "no decrypt dialog for $path"
        wait_text "Decrypt A File:" pFromName "$path"
        screenshot "$dialog" "$shot-${path##*/}"
        try_until 60 balloon_gone "Decrypt A File:" || true
        try_until 60 escaped "$dialog" || fail "the dialog for $path stayed after Escape"
    done
    try_until 5 window_shown "Decrypt A File:" && fail "a decrypt dialog came for no file"
    return 0
}

case $SCENARIO in
installer)
    e2e_setup installer
    peer_start --class TpSetupForm --title "Quenor Installer"
    zv_start
    answer_box "Active Program:"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    no_window "User Authorization:"
    grep -q "name=zelvane.activate" "$PEER_LOG" || fail "the installer's window was not asked to come forward"
    ;;
duplicate)
    e2e_setup duplicate
    peer_start --class TZVMainForm --title "The Data Zelvane"
    zv_start
    answer_box "Duplicate Program:"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    ;;
handover)
    e2e_setup handover
    name="$E2E_RUN/files/Ärger Ж 🔒.zve"
    printf 'x' >"$name"
    peer_start --class TZVMainForm --title "The Data Zelvane"
    zv_start "$name"
    never_shows "User Authorization:" "$ZV_PID" 60
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    check_blocks "$name"
    ;;
handover_refused)
    e2e_setup handover_refused
    name="$E2E_RUN/files/refused.zve"
    printf 'x' >"$name"
    peer_start --class TZVMainForm --title "The Data Zelvane" --reply 0
    zv_start "$name"
    answer_box "Debug:" 60
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    grep -q "File name not sent to duplicate copy" "$E2E_RUN/prog/Debug.txt" || fail "no report of the refused block"
    [ "$(grep -c "name=RG_SEND_BLOCK" "$PEER_LOG")" = 1 ] || fail "the sender went on after a refused block"
    ;;
handover_missing)
    e2e_setup handover_missing
    # The box of the second start is read from the accessibility bus.
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    peer_start --class TZVMainForm --title "The Data Zelvane"
    gone="$E2E_RUN/files/gone away.zve"
    zv_start "$gone"
    box=$(wait_shown "Duplicate Program:" "" 60) || fail "the second start said nothing"
    box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Duplicate Program:" 2>/dev/null); }
    try_until 60 box_text || fail "the box is not on the accessibility bus"
    echo "the second start's box: $TEXT"
    case $TEXT in
    *"Data Zelvane   is   already   started !"*"The file given to open is not there:"*"$gone"*) ;;
    *) fail "the box does not name the missing file: \"$TEXT\"" ;;
    esac
    screen_shot handover-missing-told
    press "$box" Return
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    grep -q "name=RG_SEND_BLOCK" "$PEER_LOG" && fail "a name that opens nothing was handed over"
    ;;
settings_covered | settings_declined)
    e2e_setup "$SCENARIO"
    [ -x "$PROBE" ] || fail "this run needs the container probe as its fifth argument"
    command -v xmessage >/dev/null || fail "xmessage (x11-utils) is needed for this run"
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    if [ "$SCENARIO" = settings_declined ]; then start_declining_wm; else start_window_manager; fi
    KEY_BOX_SHOT="$SCENARIO-key-pair-box"
    first_start_to_main
    first=$ZV_PID
    make_containers handed
    click_control "The Data Zelvane" GearBtn
    settings=$(wait_shown "Settings:" "" 60) || fail "the gear button opened no settings dialog"
    xmessage -title "Elsewhere" "another program, over the settings" >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    other=$(wait_shown "Elsewhere" "" 60) || fail "no other window"
    if [ "$SCENARIO" = settings_declined ]; then
        xdotool windowactivate "$other" 2>/dev/null
        try_until 60 is_active "$other" || fail "the other window did not become active"
        : >"$E2E_RUN/decline"
    else
        cover_with "$other" "$settings"
    fi
    zv_start "${MADE[0]}"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the handed file opened no decrypt dialog"
    # The file waits for the settings no longer: a box may say only that its own dialog is
    # behind another window, naming the file, never that the settings are; within three times
    # the program's bound for a window to come forward.
    box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Info:" 2>/dev/null); }
    if try_until 3 window_shown "Info:"; then
        try_until 60 box_text || fail "the box is not on the accessibility bus"
        echo "the box: $TEXT"
        screen_shot "$SCENARIO-box"
        case $TEXT in
        *Settings:*) fail "a box said the settings wait behind another window: \"$TEXT\"" ;;
        *"${MADE[0]##*/}"*) ;;
        *) fail "a box names no file: \"$TEXT\"" ;;
        esac
        [ "$SCENARIO" = settings_declined ] || fail "a box came, though the dialog came forward"
        press "$(wait_shown "Info:" "" 60)" Return
    else
        [ "$SCENARIO" = settings_declined ] && fail "the declined dialog was not told"
        try_until 60 is_active "$dialog" || fail "the handed file's dialog did not come forward"
        screen_shot settings-covered-dialog-in-front
    fi
    rm -f "$E2E_RUN/decline"
    try_until 3 eval '[ "$(xdotool search --onlyvisible --name "^Info:\$" 2>/dev/null | wc -l)" -gt 0 ]' &&
        fail "a second box came"
    window_shown "Settings:" || fail "the settings dialog went"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    ;;
first_login)
    e2e_setup first_login
    before=$(cksum <"$E2E_RUN/prog/Zelvane.phf")
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login at the first start"
    log_in "$w"
    # Picked: a new dialog asks for the password again.
    w=$(wait_other_window "User Authorization:" "$w" 60) || fail "no confirmation asked"
    no_window "The Data Zelvane"
    log_in "$w"
    # A new master password is followed by the advice to keep it safe, when that box comes
    # up before the main window does.
    advice_then_main
    [ "$(cksum <"$E2E_RUN/prog/Zelvane.phf")" != "$before" ] || fail "the new master password was not stored"
    kill "$ZV_PID"; wait "$ZV_PID" 2>/dev/null
    # The next start asks once and takes the stored password.
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login at the next start"
    log_in "$w"
    wait_window "The Data Zelvane" 60 >/dev/null || fail "the stored master password was not accepted"
    ;;
first_login_return)
    # A master password of the longest length is taken at its last character; the Return the
    # user presses after it lands in the confirmation, which spends no try on it and keeps
    # asking for the password again.
    e2e_setup first_login_return
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login at the first start"
    try_until 60 window_focused "$w" || fail "the login did not take the keyboard"
    xdotool type --delay 25 -- "$PASSWORD"
    xdotool key Return
    confirm=$(wait_other_window "User Authorization:" "$w" 60) || fail "no confirmation asked"
    try_until 60 window_focused "$confirm" || fail "the confirmation did not take the keyboard"
    xdotool key Return
    wait_settled "User Authorization:" pPassword
    wait_text "User Authorization:" pMessage "Please re-enter your master password"
    screenshot "$confirm" first-login-confirm-after-return
    log_in "$confirm"
    advice_then_main
    ;;
login_handover)
    e2e_setup login_handover
    name="$E2E_RUN/files/waiting.zve"
    printf 'x' >"$name"
    zv_start
    first=$ZV_PID
    login=$(wait_window "User Authorization:" 60) || fail "no login in the first copy"
    # Another window lies above the login when the second copy starts.
    command -v xmessage >/dev/null || fail "xmessage (x11-utils) is needed for this run"
    xmessage -title "Elsewhere" "elsewhere" >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    other=$(wait_window "Elsewhere" 60) || fail "no other window"
    focus_window "$other"
    above "$other" "$login" || fail "the other window does not lie above the login"
    zv_start "$name"
    second=$ZV_PID
    ended_without_login() {
        [ "$(xdotool search --name "^User Authorization:\$" 2>/dev/null | wc -l)" -le 1 ] || fail "the second copy showed a login"
        ! kill -0 "$second" 2>/dev/null
    }
    try_until 60 ended_without_login || fail "the second copy did not end within 60 s"
    zv_wait_exit "$second" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    try_until 60 above "$login" "$other" || fail "the login was not brought forward"
    no_window "Info:"
    ;;
temp_space)
    e2e_setup read_only_settings
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    mkdir "$E2E_RUN/temp"
    mv "$E2E_RUN/prog" "$E2E_RUN/temp/prog"
    "$E2E_RUN/temp/prog/zelvane" >>"$E2E_RUN/zelvane.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    told="Data Zelvane was started from a folder in temporary space:
   $E2E_RUN/temp/prog/
Its settings there are read-only: a new master password, the idle time and the other settings are not saved.
Copy the program's folder to a folder outside temporary space (in your home folder, say) and start it from there."
    told=${told//$'\n'/\\n}
    not_taken="$told\\nYour new master password is therefore not taken: the next start would not know it."
    SAID=() answered=" "
    box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Info:" 2>/dev/null); }
    new_box() {
        local w
        for w in $(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null); do
            case $answered in *" $w "*) ;; *) BOX=$w; return 0 ;; esac
        done
        return 1
    }
    # The boxes as they come, each answered (their texts in SAID, a screenshot of each), until
    # CMD holds; none is a debugging report.
    boxes_until() {
        box_or_next() { new_box || "$@" || window_shown "Debug:"; }
        while :; do
            try_until 60 box_or_next "$@" || fail "neither a box came nor: $*"
            window_shown "Debug:" && fail "a debugging report came"
            new_box || break
            try_until 60 box_text || fail "the box is not on the accessibility bus"
            SAID+=("$TEXT")
            screenshot "$BOX" "temp-space-box-${#SAID[@]}"
            press "$BOX" Return
            try_until 60 window_gone_id "$BOX" || fail "the box stayed after Return"
            answered="$answered$BOX "
        done
    }
    # At the start, before the user picks a master password, the program says that it keeps
    # none of its settings here.
    boxes_until window_shown "User Authorization:"
    [ "${#SAID[@]}" = 1 ] && [ "${SAID[0]}" = "$told" ] || fail "the boxes before the login said: ${SAID[*]}"
    w=$(wait_shown "User Authorization:" "" 60) || fail "no login at the first start"
    log_in "$w"
    w=$(wait_other_window "User Authorization:" "$w" 60) || fail "no confirmation asked"
    log_in "$w"
    # The confirmed password cannot be kept: the program says so again, with what that means,
    # and ends.
    ended() { ! kill -0 "$ZV_PID" 2>/dev/null; }
    boxes_until ended
    [ "${#SAID[@]}" = 2 ] && [ "${SAID[1]}" = "$not_taken" ] || fail "the boxes after the login said: ${SAID[*]:1}"
    zv_wait_exit "$ZV_PID" 60
    echo "the program ended with $ZV_RC"
    ;;
handover_relative)
    e2e_setup handover_relative
    printf 'x' >"$E2E_RUN/files/near.zve"
    peer_start --class TZVMainForm --title "The Data Zelvane"
    zv_start_in_files near.zve
    never_shows "User Authorization:" "$ZV_PID" 60
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    check_blocks "$E2E_RUN/files/near.zve"
    ;;
login_queue)
    e2e_setup login_queue
    [ -x "$PROBE" ] || fail "this run needs the container probe as its fifth argument"
    make_containers first second third
    mkdir -p "$E2E_RUN/files/sub"
    zv_start_in_files "${MADE[0]##*/}"
    first=$ZV_PID
    login=$(wait_shown "User Authorization:" "" 60) || fail "no login in the first copy"
    # The third through a folder and back: it is opened, and shown, by its tidy whole name.
    for path in "${MADE[1]}" "sub/../${MADE[2]##*/}"; do
        if [ "${path#/}" = "$path" ]; then zv_start_in_files "$path"; else zv_start "$path"; fi
        zv_wait_exit "$ZV_PID" 60
        [ "$ZV_RC" = 0 ] || fail "the copy handing $path over ended with $ZV_RC"
    done
    [ "$(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null | wc -l)" = 0 ] || fail "a box came at the login"
    log_in "$login"
    w=$(wait_other_window "User Authorization:" "$login" 60) || fail "no confirmation asked"
    log_in "$w"
    advice_then_main
    first_run_settings "Ada Lovelace" "$ADVICE"
    dialogs_in_turn login-queue "${MADE[@]}"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    ;;
dialog_covered | dialog_declined)
    e2e_setup "$SCENARIO"
    [ -x "$PROBE" ] || fail "this run needs the container probe as its fifth argument"
    command -v xmessage >/dev/null || fail "xmessage (x11-utils) is needed for this run"
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    if [ "$SCENARIO" = dialog_declined ]; then start_declining_wm; else start_window_manager; fi
    # The report of the key pair after the first Save, as the window manager shows it: painted.
    KEY_BOX_SHOT="$SCENARIO-key-pair-box"
    first_start_to_main
    first=$ZV_PID
    make_containers b1 letter third
    zv_start "${MADE[0]}"
    zv_wait_exit "$ZV_PID" 60
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the handed file opened no decrypt dialog"
    xmessage -title "Elsewhere" "another program, maximised over the decrypt dialog" >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    other=$(wait_shown "Elsewhere" "" 60) || fail "no other window"
    if [ "$SCENARIO" = dialog_declined ]; then
        xdotool windowactivate "$other" 2>/dev/null
        try_until 60 is_active "$other" || fail "the other window did not become active"
        : >"$E2E_RUN/decline"
    else
        cover_with "$other" "$dialog"
    fi
    screen_shot "$SCENARIO"
    zv_start_in_files "${MADE[1]##*/}"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    ended_at=$(date +%s%N)
    told() { window_other "Info:" "" --onlyvisible; }
    forward_or_box() { is_active "$dialog" || told; }
    try_until 60 forward_or_box || fail "the covered dialog neither came forward nor was the user told"
    echo "answered $(( ($(date +%s%N) - ended_at) / 1000000 )) ms after the second copy ended"
    if told; then
        box=$FOUND
        box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Info:" 2>/dev/null); }
        try_until 60 box_text || fail "the box is not on the accessibility bus"
        want="Data Zelvane is already started: its window \"Decrypt A File:\" is behind another window\n\nThis file opens once you are done with that window:\n   ${MADE[1]}"
        [ "$TEXT" = "$want" ] || fail "the box says \"$TEXT\""
        screenshot "$box" "$SCENARIO-box"
        screen_shot "$SCENARIO-told"
        # A third file while the box is open: it waits with the others, and no box stacks.
        zv_start "${MADE[2]}"
        zv_wait_exit "$ZV_PID" 60
        try_until 3 eval '[ "$(xdotool search --onlyvisible --name "^Info:\$" 2>/dev/null | wc -l)" -gt 1 ]' &&
            fail "a second box stacked on the first"
        press "$box" Return
        try_until 60 window_gone_id "$box" || fail "the box stayed after Return"
    else
        [ "$SCENARIO" = dialog_declined ] && fail "the declined dialog came forward after all"
        screen_shot dialog-covered-forward
        zv_start "${MADE[2]}"
        zv_wait_exit "$ZV_PID" 60
    fi
    # The user goes back to the program: from now on the window manager lets its windows come.
    rm -f "$E2E_RUN/decline"
    dialogs_in_turn "$SCENARIO" "${MADE[@]}"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    ;;
main_declined)
    e2e_setup main_declined
    [ -x "$PROBE" ] || fail "this run needs the container probe as its fifth argument"
    command -v xmessage >/dev/null || fail "xmessage (x11-utils) is needed for this run"
    # The accessibility bus runs before the program, which then shows its boxes there.
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    start_declining_wm
    first_start_to_main
    first=$ZV_PID
    make_sample_container 'Zq7#mK2p!Xw9'
    xmessage -title "Elsewhere" "another program, where the user works" >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    other=$(wait_shown "Elsewhere" "" 60) || fail "no other window"
    xdotool windowactivate "$other" 2>/dev/null
    try_until 60 is_active "$other" || fail "the other window did not become active"
    : >"$E2E_RUN/decline"
    zv_start "$SAMPLE"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    dialog=$(wait_shown "Decrypt A File:" "" 60) || fail "the handed file opened no decrypt dialog"
    box=$(wait_shown "Info:" "" 60) || fail "the user was not told that the decrypt dialog stays behind"
    window_shown "Decrypt A File:" || fail "the box came without the dialog"
    is_active "$dialog" && fail "the declined dialog has the keyboard after all"
    box_text() { TEXT=$(/usr/bin/python3 "$E2E_DIR/box_text.py" "Info:" 2>/dev/null); }
    try_until 60 box_text || fail "the box is not on the accessibility bus"
    want="Data Zelvane has opened ${SAMPLE##*/}: its window \"Decrypt A File:\" is behind another window"
    [ "$TEXT" = "$want" ] || fail "the box says \"$TEXT\""
    screen_shot main-declined-told
    [ "$(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null | wc -l)" = 1 ] || fail "more than one box"
    press "$box" Return
    try_until 60 window_not_shown "Info:" || fail "the box stayed after Return"
    window_shown "Decrypt A File:" || fail "the decrypt dialog went with the box"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    ;;
login_declined)
    # The window manager declines by marking the login as asking for attention, and gives
    # in only seconds later (as when the user clicks the marked window). The running copy
    # reads the mark as the answer and says so in its box; a copy that only waited for the
    # login to come forward would see it come once the window manager gave in, and say
    # nothing.
    e2e_setup login_declined
    start_declining_wm
    login_beside_other declined "another program, where the user works"
    xdotool windowactivate "$other" 2>/dev/null
    try_until 60 is_active "$other" || fail "the other window did not become active"
    : >"$E2E_RUN/decline"
    zv_start "$name"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    told() { window_other "Info:" "" --onlyvisible; }
    try_until 60 told || fail "the hand-over to a declined login told the user nothing"
    screen_shot declined-told
    [ "$(xdotool search --onlyvisible --name '^Info:$' 2>/dev/null | wc -l)" = 1 ] || fail "more than one box"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    ;;
login_covered)
    # Under a window manager that keeps a request to come forward from taking the keyboard
    # away from the window the user works in (openbox), the login lies under a maximised
    # window of another program. A second start with a file, and one without, bring it
    # forward, or the user is told in one box that it could not come.
    e2e_setup login_covered
    start_window_manager
    login_beside_other covered "another program, maximised over the login"
    cover_with "$other" "$login"
    screen_shot covered-login
    zv_start "$name"
    zv_wait_exit "$ZV_PID" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    forward_or_told "$login" handover
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    # Covered again, then started without a file: the second copy says a copy runs, and the
    # running copy's login comes forward.
    cover_with "$other" "$login"
    zv_start
    second=$ZV_PID
    box=$(wait_shown "Duplicate Program:" "" 60) || fail "no \"Duplicate Program:\" box"
    screenshot "$box" covered-duplicate-box
    press "$box" Return
    forward_or_told "$login" second-start
    zv_wait_exit "$second" 60
    [ "$ZV_RC" = 0 ] || fail "the second copy ended with $ZV_RC"
    ;;
login_click)
    e2e_setup login_click
    zv_start
    w=$(wait_shown "User Authorization:" "" 60) || fail "no login at the first start"
    # The new master password, half of it typed before a click on the login's message.
    typed_around_click "$w" pMessage "${PASSWORD:0:10}" "${PASSWORD:10}" login-click-half-typed
    try_until 60 window_gone_id "$w" || fail "the master password typed around a click was not taken whole"
    w=$(wait_other_window "User Authorization:" "$w" 60) || fail "no confirmation asked"
    wait_shown "User Authorization:" "" 60 >/dev/null || fail "the confirmation is not shown"
    # A wrong one around a click on the label, then Return: one try, for all six letters.
    typed_around_click "$w" EditLabel abc def
    xdotool key Return
    wait_text "User Authorization:" pMessage "Try again - 4 more attempts left"
    screenshot "$w" login-click-try-again
    # The right one around a click on the message: taken whole, the next try.
    typed_around_click "$w" pMessage "${PASSWORD:0:10}" "${PASSWORD:10}"
    try_until 60 window_gone_id "$w" || fail "the confirmation typed around a click was not taken whole"
    advice_then_main
    ;;
caps_lock)
    # Caps Lock on before the program starts: the login points its balloon at the password
    # box as it shows, and gives back the room it made for it once the balloon has gone.
    e2e_setup caps_lock
    # The server notes for a watcher of ours every size the windows take, however busy the
    # machine: the balloon of a login that shows it for a moment only is not missed.
    sizes="$E2E_RUN/sizes.log"
    /usr/bin/python3 "$E2E_DIR/window_sizes.py" "$sizes" &
    E2E_PIDS+=("$!")
    wait_file "$sizes" 60 -s
    xdotool key Caps_Lock
    zv_start
    w=$(wait_shown "User Authorization:" "" 60) || fail "no login at the first start"
    # As it shows, without a key: the login makes room for its balloon, and gives it back when
    # the balloon goes, so once it is mapped it takes another height.
    resized_after_map() {
        awk -v w="$w" '$2 == w && $1 == "size" { if (mapped && $4 != at_map) found = 1; height = $4 }
                       $2 == w && $1 == "map" { mapped = 1; at_map = height }
                       END { exit !found }' "$sizes"
    }
    try_until 60 resized_after_map || fail "no balloon at the login: it kept its height"
    # A picture of the login with its balloon: one taken while the login is taller than it is
    # without the balloon (its least height since it was mapped), painted and still. The
    # balloon lasts a moment; a key that types nothing brings back one that went while Caps
    # Lock stays on.
    shift_key() { press "$w" Shift_L; }
    least_height() {
        awk -v w="$w" '$2 == w && $1 == "size" { height = $4; if (mapped && $4 < least) least = $4 }
                       $2 == w && $1 == "map" { mapped = 1; least = height }
                       END { print least }' "$sizes"
    }
    # The picture is waited for by a watcher started before the key that brings the balloon
    # back, so that a busy machine cannot let the balloon go before the picture is taken.
    mkdir -p "$ZV_BUILD_DIR/e2e-shots"
    SHOT="$ZV_BUILD_DIR/e2e-shots/login-caps-lock.png"
    /usr/bin/python3 "$E2E_DIR/screenshot.py" "$w" "$SHOT" 200 "$(least_height)" &
    shooter=$!
    E2E_PIDS+=("$shooter")
    shot_taken() { ! e2e_alive "$shooter"; }
    until shot_taken; do
        shift_key
        try_until 10 shot_taken
    done
    wait "$shooter" || fail "no screenshot of the login with its balloon"
    grown=$(od -An -tu1 -j20 -N4 "$SHOT" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    try_until 60 balloon_gone "User Authorization:" || fail "the balloon stayed"
    shrunk() { [ "$(height_of "$w")" -lt "$grown" ]; }
    try_until 60 shrunk || fail "the login kept the room it made for the balloon"
    screenshot "$w" login-caps-lock-gone
    # Whether the login grew for a balloon again after the first LINES lines of the sizes noted.
    grew_after() {
        awk -v w="$w" -v n="$1" -v least="$(least_height)" \
            'NR > n && $2 == w && $1 == "size" && $4 > least { found = 1 } END { exit !found }' "$sizes"
    }
    # The next key while Caps Lock is still on: the warning comes back.
    noted=$(wc -l <"$sizes")
    shift_key
    try_until 60 grew_after "$noted" || fail "no balloon at a key while Caps Lock stays on"
    try_until 60 balloon_gone "User Authorization:" || fail "the balloon stayed"
    try_until 60 shrunk || fail "the login kept the room it made for the balloon"
    # Caps Lock turned off and on again in the login: the balloon comes back.
    noted=$(wc -l <"$sizes")
    press "$w" Caps_Lock
    press "$w" Caps_Lock
    try_until 60 grew_after "$noted" || fail "no balloon when Caps Lock was turned on in the login"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
