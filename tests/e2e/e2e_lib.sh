# shellcheck shell=bash
# End-to-end runs of the real program on a virtual X display of the run's own (the caller
# runs through run_display.sh). Source this file; every wait is bounded and polls for an
# event, none sleeps a fixed time, and every process a run starts is ended by its own id
# when the run ends.
#
# Work folder: below $ZELVANE_TEST_ROOT, else ${XDG_CACHE_HOME:-$HOME/.cache}/zelvane-tests;
# a root in temporary space (below $TMPDIR or /tmp, or below a folder named "temp") fails
# the run with the way out. Each run makes a private folder there (E2E_RUN) and removes it
# when it passes; a failing run keeps it and says where. Screenshots go to
# $ZV_BUILD_DIR/e2e-shots/, where the developer looks.
#
# Set up and verdict
#   e2e_setup NAME      the run folder with a copy of the program folder, a home and desktop
#                       folders, and a private 0700 runtime folder; HOME and XDG_* point there
#   e2e_side_folder SUFFIX  a folder beside the run folder (SIDE), removed with it
#   fail TEXT / pass    the verdict; pass removes the run folder
# The program
#   zv_start ARGS...    starts the copied program; its id in ZV_PID
#   zv_wait_exit PID S  waits up to S seconds for it to end; its exit code in ZV_RC
#   peer_start ARGS...  the window peer (class, title, reply) with its log and ready file
# Waiting (S: a deadline in seconds; be generous, the machine is shared)
#   try_until S CMD...  runs CMD until it succeeds; status 1 after S seconds
#   wait_until S WHAT CMD...  the same; fails the run with "WHAT within S s"
#   wait_window TITLE S the id of a window with exactly that title, within S seconds;
#                       fails (status 1) without ending the run: w=$(wait_window ..) || fail ..
#   wait_other_window TITLE OLD S   likewise, a window other than OLD (its replacement)
#   wait_shown TITLE OLD S  likewise, only a shown (mapped) window other than OLD
#   wait_gone TITLE [S] [WHAT]  until no shown window has that title; fails with WHAT
#   wait_file FILE [S] [-s]  until the file exists (with -s: holds something)
#   window_shown TITLE / window_not_shown TITLE / window_gone_id ID   checks for try_until
#   no_window TITLE     fails when a window with that title exists; sound only after an event
#                       that proves the program got past the point where it would come
# Controls by name (the automation requests of the program's forms)
#   control_rect TITLE CONTROL [S]  RECT="LEFT TOP WIDTH HEIGHT" on the screen, once shown
#   click_control TITLE CONTROL [--double]  a click into the control's middle
#   control_text TITLE CONTROL  TEXT: the control's text (status 1 when it cannot be read)
#   control_has_text TITLE CONTROL  the same, true only for a text that is not empty
#   wait_balloon TITLE MS  until the window shows a balloon (MS milliseconds at most);
#                       balloon_shown / balloon_gone TITLE  checks for try_until
#   wait_text TITLE CONTROL VALUE [S]  until the control shows VALUE (typed keys taken)
#   wait_settled TITLE CONTROL  until the window answers a request: the program has done
#                       what it does on what came before
#   wait_setting FILE FIELD VALUE [S]  until the settings file holds VALUE ($PROBE reads it)
# Keys and boxes
#   type_into WIN TEXT  focuses the window (no window manager runs, so windowfocus) and types
#   press WIN KEY       focuses the window and presses the key
#   answer_box TITLE [S]  Return on the box of that title once it is shown
#   click_ok BOX        a click on the only button of one of the toolkit's boxes
# Screenshots
#   screenshot WIN NAME  WIN as $ZV_BUILD_DIR/e2e-shots/NAME.png (path in SHOT): one of every
#                       new form a run shows, taken once the window is mapped and painted
# Journeys
#   log_in WIN          the master password, at a first start and a later one alike
#   advice_then_main    the advice to keep a new master password (ADVICE), then MAIN
#   first_run_settings NAME [OLD]  answers a first start's settings dialog with NAME
#   first_start_to_main  a first start up to the main window's buttons (MAIN, WARNING)
#   pick_from_main encrypt|decrypt FILE [TITLE]  the main window's button, FILE picked;
#                       DIALOG follows
#   answer_no BOX TITLE STATE BEFORE / answer_yes BOX TITLE [SHOT]  a question of the
#                       dialog TITLE answered: No writes nothing, Yes ends with the result box
#   first_start_view_edit FILE KEY  a first start up to View/Edit of an encrypted file
#   use_text_viewer EXEC  text files open in EXEC on this run's desktop
#   make_sample_container KEY  an encrypted letter (SAMPLE); hex_of_file FILE its bytes
#
# Set by the caller: ZV_PROGRAM_DIR (the build's program folder), ZV_PEER (the window
# peer), ZV_BUILD_DIR (the build folder), most through e2e_arguments; by ctest:
# ZV_AUTOMATION_PEER (the program that sends the automation requests).
#   e2e_arguments PROGRAM_DIR WINDOW_PEER BUILD_DIR [PROBE]  the arguments most runs take
# The run's master password is PASSWORD, the key its containers are made with SECRET; a run
# that needs others sets them after sourcing this file.

set -u

E2E_DIR=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
E2E_PIDS=()
E2E_RUN=""
E2E_SIDE=()

PASSWORD="Tq7Lm2Xw9Kp4Zr8Vb5Nj" # 20 characters: taken without the strength test
# shellcheck disable=SC2034 # read by the scripts that source this
SECRET='Zq7#mK2p!Xw9'

# The program folder, the window peer, the build folder and the file probe (the build's
# reader of containers and settings, for the runs that look into them), in that order.
e2e_arguments() {
    ZV_PROGRAM_DIR=$1
    ZV_PEER=$2
    ZV_BUILD_DIR=$3
    PROBE=${4:-}
}

# The whole display at the moment of a failure, for the run folder: what a box said, and
# what covered what, show there when nothing else tells.
failure_picture() {
    local root
    root=$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$root" ] && /usr/bin/python3 "$E2E_DIR/screenshot.py" "$((root))" "$1" 5 >/dev/null 2>&1
    return 0
}

fail() {
    echo "FAIL: $*" >&2
    echo "--- windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
    [ -n "$E2E_RUN" ] && failure_picture "$E2E_RUN/failure.png"
    [ -n "$E2E_RUN" ] && [ -f "$E2E_RUN/prog/Debug.txt" ] && { echo "--- Debug.txt" >&2; cat "$E2E_RUN/prog/Debug.txt" >&2; }
    [ -n "$E2E_RUN" ] && echo "run folder kept for a look: $E2E_RUN" >&2
    e2e_stop_all
    exit 1
}

pass() {
    e2e_stop_all
    [ -n "$E2E_RUN" ] && rm -rf -- "$E2E_RUN"
    local side
    for side in "${E2E_SIDE[@]}"; do rm -rf -- "$side"; done
    echo "PASS"
    exit 0
}

# Whether a process runs (a child that has ended but is not yet waited for does not).
e2e_alive() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# Every process the run started, asked to end all at once (a wrapper may wait for its
# child), then killed when one is still there after ten seconds.
e2e_stop_all() {
    local pid end=$((SECONDS + 10))
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${E2E_PIDS[@]}"; do
        while e2e_alive "$pid" && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    E2E_PIDS=()
}
trap 'e2e_stop_all' EXIT

# The root of every test's work folders: $ZELVANE_TEST_ROOT, else the user's cache. The
# program treats temporary space (below $TMPDIR, below /tmp, below a folder named "temp") as
# read-only for its settings and refuses a working folder there, so a root there cannot
# work: it fails the run with the way out. A "Test" in the program's path lets a second copy
# start, which would change what the runs see.
e2e_work_root() {
    local root=${ZELVANE_TEST_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvane-tests} path tmp
    for path in "$root" "$(realpath -m -- "$root")"; do
        for tmp in "${TMPDIR:-}" /tmp; do
            tmp=${tmp%/}
            [ -n "$tmp" ] || continue
            case $path in "$tmp" | "$tmp"/*)
                fail "the test work folder $root lies in temporary space ($tmp): set ZELVANE_TEST_ROOT to a folder outside it" ;;
            esac
        done
        case "/${path,,}/" in */temp/*)
            fail "the test work folder $root lies below a folder named \"temp\", which counts as temporary space: set ZELVANE_TEST_ROOT to a folder outside it" ;;
        esac
        case $path in *Test*)
            fail "the test work folder $root holds \"Test\", which lets a second copy of the program start: set ZELVANE_TEST_ROOT to another folder" ;;
        esac
    done
    mkdir -p -- "$root" || fail "cannot make the test work folder $root: set ZELVANE_TEST_ROOT to a writable folder"
    E2E_ROOT=$root
}

e2e_setup() {
    local name=$1 try
    [ -x "$ZV_PROGRAM_DIR/zelvane" ] || fail "no program at $ZV_PROGRAM_DIR/zelvane"
    e2e_work_root
    # A private folder of this run's own; its random part is drawn again in the rare case
    # it spells "Test" or "temp".
    for ((try = 0; try < 20; try++)); do
        E2E_RUN=$(mktemp -d -- "$E2E_ROOT/e2e-$name.XXXXXXXX") || fail "cannot make a work folder below $E2E_ROOT"
        case "${E2E_RUN#"$E2E_ROOT"}" in *Test* | *[Tt][Ee][Mm][Pp]*) rmdir -- "$E2E_RUN"; E2E_RUN="" ;; *) break ;; esac
    done
    [ -n "$E2E_RUN" ] || fail "cannot make a work folder below $E2E_ROOT"
    mkdir -p "$E2E_RUN/prog" "$E2E_RUN/home/.config" "$E2E_RUN/home/.local/share" "$E2E_RUN/home/Desktop" "$E2E_RUN/files"
    mkdir -m 700 "$E2E_RUN/run"
    cp -r "$ZV_PROGRAM_DIR/zelvane" "$ZV_PROGRAM_DIR/Help" "$E2E_RUN/prog/" || fail "cannot copy the program"
    local f
    for f in Zelvane.phf Profile.phf History.phf Ntru.bkey Ntru.vkey quenor.jpg; do
        [ -f "$ZV_PROGRAM_DIR/$f" ] || fail "the program folder lacks $f"
        cp "$ZV_PROGRAM_DIR/$f" "$E2E_RUN/prog/"
    done
    export HOME="$E2E_RUN/home"
    export XDG_CONFIG_HOME="$E2E_RUN/home/.config"
    export XDG_DATA_HOME="$E2E_RUN/home/.local/share"
    export XDG_RUNTIME_DIR="$E2E_RUN/run"
    export QT_QPA_PLATFORM=xcb
}

# A folder beside the run folder (for what must not lie inside it), removed with it: its
# path in SIDE.
e2e_side_folder() {
    SIDE="$E2E_RUN-$1"
    mkdir -p -- "$SIDE" || fail "cannot make $SIDE"
    E2E_SIDE+=("$SIDE")
}

# shellcheck disable=SC2120 # the scripts that source this pass the program's arguments
zv_start() {
    "$E2E_RUN/prog/zelvane" "$@" >>"$E2E_RUN/zelvane.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
}

# Whether a started process has ended; its exit code in ZV_RC then.
zv_ended() {
    kill -0 "$1" 2>/dev/null && return 1
    wait "$1"
    # shellcheck disable=SC2034 # read by the scripts that source this
    ZV_RC=$?
    return 0
}
zv_wait_exit() {
    try_until "$2" zv_ended "$1" || fail "process $1 did not end within $2 s"
}

find_window() {
    xdotool search --name "^$1\$" 2>/dev/null | head -1
}

# FOUND: a window of exactly that title other than OLD ("" for any); with --shown only a
# shown (mapped) one.
window_other() {
    local title=$1 old=$2 w
    shift 2
    for w in $(xdotool search "$@" --name "^$title\$" 2>/dev/null); do
        [ "$w" != "$old" ] && { FOUND=$w; return 0; }
    done
    return 1
}

wait_window() {
    try_until "$2" window_other "$1" "" || { echo "no window \"$1\" within $2 s" >&2; return 1; }
    echo "$FOUND"
}

# A window with that title other than the one given (a dialog that replaced it).
wait_other_window() {
    try_until "$3" window_other "$1" "$2" || { echo "no new window \"$1\" within $3 s" >&2; return 1; }
    echo "$FOUND"
}

# ---- waiting: every wait polls for an event up to a deadline; none sleeps a fixed time.

# Runs COMMAND... every tenth of a second until it succeeds, up to S seconds; status 1 then.
try_until() {
    local seconds=$1 end
    shift
    end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# The same, failing the run with "WHAT within S s" when the time runs out.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    try_until "$seconds" "$@" || fail "$what within $seconds s"
}

# Whether a shown window with exactly that title exists.
window_shown() {
    [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]
}
window_not_shown() { ! window_shown "$1"; }
# Fails the run when a shown window has that title: sound only after an event that proves
# the program got past the point where it would have come.
no_window() { ! window_shown "$1" || fail "the window \"$1\" appeared"; }
# Whether the window of that id is no longer shown (answered, closed or unmapped).
window_gone_id() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }

# Waits up to S seconds until no shown window has that title (an answered box may live on
# unmapped); fails the run with WHAT (default: the window stays).
wait_gone() {
    local title=$1 seconds=${2:-60} what=${3:-"the window \"$1\" is still shown"}
    try_until "$seconds" window_not_shown "$title" || fail "$what after $seconds s"
}

# Waits up to S seconds for a file to exist (and, with -s, to hold something).
wait_file() {
    local file=$1 seconds=${2:-60} test=-e
    [ "${3:-}" = -s ] && test=-s
    try_until "$seconds" test "$test" "$file" || fail "no file $file within $seconds s"
}

# ---- controls by name, through the automation requests of the program's forms.

# RECT: "LEFT TOP WIDTH HEIGHT" of the control named CONTROL of the window titled TITLE on
# the screen, once it is shown (up to S seconds); fails the run when the window has no such
# control.
e2e_need_automation_peer() {
    [ -x "${ZV_AUTOMATION_PEER:-}" ] || fail "ZV_AUTOMATION_PEER does not name the automation peer (ctest sets it)"
}

control_rect() {
    local title=$1 control=$2 seconds=${3:-60} end rc
    e2e_need_automation_peer
    end=$((SECONDS + seconds))
    while :; do
        RECT=$("$ZV_AUTOMATION_PEER" --title "$title" --rect "$control" 2>"$E2E_RUN/automation.err")
        rc=$?
        [ $rc = 0 ] && break
        [ $rc = 3 ] && fail "the window \"$title\" has no control $control"
        [ "$SECONDS" -lt "$end" ] ||
            fail "the control $control of \"$title\" was not shown within $seconds s: $(cat "$E2E_RUN/automation.err")"
        sleep 0.1
    done
}

# TEXT: the text of the control named CONTROL of the window titled TITLE, as the automation
# requests read it; status 1 when it cannot be read (the window not there yet).
control_text() {
    e2e_need_automation_peer
    TEXT=$("$ZV_AUTOMATION_PEER" --title "$1" --text "$2" 2>"$E2E_RUN/automation.err") || return 1
    TEXT=$(tail -n +2 <<<"$TEXT")
}
control_has_text() { control_text "$1" "$2" && [ -n "$TEXT" ]; }

# Whether the window titled TITLE shows a balloon (its balloon text is shown).
balloon_shown() { "$ZV_AUTOMATION_PEER" --title "$1" --rect pBalloonText >/dev/null 2>&1; }
balloon_gone() { ! balloon_shown "$1"; }
# Until the window titled TITLE shows a balloon, for at most MS milliseconds, polled more
# often than try_until does; the time it took in WAITED_MS.
wait_balloon() {
    local title=$1 ms=$2 start now
    e2e_need_automation_peer
    start=$(date +%s%3N)
    while :; do
        balloon_shown "$title" && break
        now=$(date +%s%3N)
        [ $((now - start)) -lt "$ms" ] || return 1
        sleep 0.02
    done
    # shellcheck disable=SC2034 # read by the scripts that source this
    WAITED_MS=$(($(date +%s%3N) - start))
}

# Until the control shows exactly VALUE: a loaded machine takes typed keys late, and a key
# pressed after them (Return) must find them taken. Fails with what the control holds.
text_is() { control_text "$1" "$2" && [ "$TEXT" = "$3" ]; }
wait_text() {
    TEXT=""
    try_until "${4:-60}" text_is "$1" "$2" "$3" || fail "$2 of \"$1\" holds \"$TEXT\", not \"$3\""
}
# Whether the control already shows VALUE, waiting at most S seconds; quiet.
shows_text() {
    TEXT=""
    try_until "${4:-10}" text_is "$1" "$2" "$3"
}

# Until the settings file FILE holds VALUE in FIELD (PROBE: the build's file probe): the
# program writes it once its dialog has closed. Fails with what it holds.
setting_is() { SETTING=$("$PROBE" setting "$1" "$2" 2>/dev/null) && [ "$SETTING" = "$3" ]; }
wait_setting() {
    SETTING=""
    try_until "${4:-60}" setting_is "$1" "$2" "$3" || fail "the $2 saved is \"$SETTING\", not $3"
}

# Until the window titled TITLE answers a request about its control CONTROL. The program
# answers requests between its events, so by then it has done all it does on the events
# before (an answered question, a refusal): what it did not write by then it does not write.
answers_request() { "$ZV_AUTOMATION_PEER" --title "$1" --find "$2" >/dev/null 2>&1; }
wait_settled() {
    e2e_need_automation_peer
    try_until 60 answers_request "$1" "$2" || fail "\"$1\" answered no request within 60 s"
}

# Clicks the control named CONTROL of the window titled TITLE in its middle (with --double,
# twice); the window is focused first, as a user's click would.
click_control() {
    local title=$1 control=$2 clicks=1 left top width height w
    [ "${3:-}" = --double ] && clicks=2
    control_rect "$title" "$control"
    read -r left top width height <<<"$RECT"
    w=$(wait_shown "$title" "" 60) || fail "no shown window \"$title\""
    focus_window "$w"
    xdotool mousemove --sync $((left + width / 2)) $((top + height / 2)) click --repeat "$clicks" --delay 80 1 ||
        fail "cannot click $control of \"$title\""
}

# ---- screenshots: every new form a run shows, as a PNG in the build folder, where the
# developer looks.

# Writes the window WIN as e2e-shots/NAME.png below the build folder; its path in SHOT. A
# window found by its title may not be mapped or painted yet: the picture waits for both.
screenshot() {
    local win=$1 name=$2 dir="$ZV_BUILD_DIR/e2e-shots"
    mkdir -p -- "$dir" || fail "cannot make $dir"
    SHOT="$dir/$name.png"
    /usr/bin/python3 "$E2E_DIR/screenshot.py" "$win" "$SHOT" || fail "no screenshot of window $win"
}

# A window is found by its title as soon as it exists; it takes the focus only once it is
# mapped, which a slow program may not have done yet, and a desktop still moving the focus
# (to a window raised a moment before) may take it away again. So the focus is given once
# the X server shows the window mapped, and again until the server says the window holds
# it; a window that is gone meanwhile (a box made once off the screen, then again) fails at
# once, naming it.
window_exists() { xwininfo -id "$1" >/dev/null 2>&1; }
window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# The focus lies on the window, or inside it on a window of its own (-f: the client's).
holds_focus() {
    local raw sane
    raw=$(xdotool getwindowfocus 2>/dev/null) || raw=0
    sane=$(xdotool getwindowfocus -f 2>/dev/null) || sane=0
    [ "$((raw))" = "$(($1))" ] || [ "$((sane))" = "$(($1))" ]
}
window_focused() {
    window_viewable "$1" || return 1
    holds_focus "$1" && return 0
    xdotool windowfocus --sync "$1" 2>/dev/null
    holds_focus "$1"
}
focus_window() {
    local end=$((SECONDS + 120))
    until window_focused "$1"; do
        window_exists "$1" || fail "window $1 went away before it took the focus"
        [ "$SECONDS" -lt "$end" ] ||
            fail "cannot focus window $1 within 120 s ($(window_viewable "$1" && echo shown || echo not shown), the focus on $(xdotool getwindowfocus 2>/dev/null))"
        sleep 0.1
    done
}

type_into() {
    focus_window "$1"
    xdotool type --delay 25 -- "$2"
}

press() {
    focus_window "$1"
    xdotool key "$2"
}

# Opens the folder picker with the main window's EFolder button and chooses FOLDER in it.
pick_folder_to_encrypt() { pick_folder_with "The Data Zelvane" EFolder "Choose a folder to encrypt:" "$1"; }

# Clicks BUTTON of the window TITLE until the folder picker PICKER opens (three tries) and
# chooses FOLDER in it.
pick_folder_with() {
    local title=$1 button=$2 picker_title=$3 folder=$4 picker="" try i
    for ((try = 0; try < 3; try++)); do
        click_control "$title" "$button"
        picker=$(wait_window "$picker_title" 40 2>/dev/null) && break
    done
    [ -n "$picker" ] || fail "no folder picker after three clicks on $button"
    type_into "$picker" "$folder"
    # Enter opens the folder typed; the next Enter chooses the folder that is open. Each goes
    # to the picker itself: one that came after the picker closed would reach the dialog.
    for ((i = 0; i < 3; i++)); do
        xdotool windowfocus --sync "$picker" key Return 2>/dev/null || break
        try_until 5 window_not_shown "$picker_title" && break
    done
    wait_gone "$picker_title" 60 "the folder picker stayed open"
}

# Types the run's master password ($PASSWORD, set by the scenario, 20 characters) into the
# login WIN. The login takes a password of that length as soon as it is complete, a new one
# and a known one alike, so no Return is pressed: after a key that went astray (a busy
# desktop may still be moving the focus) a Return would pick the shorter password or spend
# a try. A login that stays open is emptied and typed into again.
log_in() {
    local w=$1 try
    for ((try = 0; try < 3; try++)); do
        try_until 60 window_focused "$w" || break
        xdotool type --delay 25 -- "$PASSWORD"
        try_until 60 window_gone_id "$w" && return 0
        try_until 60 window_focused "$w" || break
        xdotool key --delay 10 --repeat 25 BackSpace
    done
    window_gone_id "$w" || fail "the login did not take the master password in three tries"
}

# Presses the OK button of a box with the mouse. A box is the toolkit's own, whose buttons
# no name of ours reaches: its only button lies at its bottom right, so the point is
# taken from the box's geometry.
click_ok() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1")"
    focus_window "$1"
    xdotool mousemove --window "$1" $((WIDTH - 50)) $((HEIGHT - 22)) click 1
}

# Answers the box of that title with Return once it is shown.
answer_box() {
    local w
    # A shown one: a window of the box's title may exist before it is mapped, or never be.
    w=$(wait_shown "$1" "" "${2:-60}") || fail "the box \"$1\" was not shown"
    press "$w" Return
}

# A shown window of that title other than OLD: a box that has been answered may live on
# unmapped under the same title.
wait_shown() {
    try_until "$3" window_other "$1" "$2" --onlyvisible || { echo "no shown window \"$1\" within $3 s" >&2; return 1; }
    echo "$FOUND"
}

# The settings dialog of a first start, shown once the verse splash has gone: the name
# (two words) typed into its name box and saved; the box that reports the sample key pair
# set up under that name is answered. OLD: an "Info:" box already answered.
first_run_settings() {
    local name=$1 old=${2:-} w box
    w=$(wait_shown "Settings:" "" 60) || fail "no settings dialog at the first start"
    click_control "Settings:" pName
    type_into "$w" "$name"
    wait_text "Settings:" pName "$name"
    xdotool key Return
    box=$(wait_shown "Info:" "$old" 60) || fail "no report of the key pair"
    [ -z "${KEY_BOX_SHOT:-}" ] || screenshot "$box" "$KEY_BOX_SHOT"
    press "$box" Return
    wait_gone "Settings:" 60 "the settings dialog stayed open"
}

# A first start up to the main window's buttons: the master password ($PASSWORD) picked
# and confirmed, the advice to keep it answered when it comes, the name "Ada Lovelace"
# given. MAIN is the main window, WARNING the advice box ("" when none came).
first_start_to_main() {
    local w
    zv_start
    w=$(wait_window "User Authorization:" 60) || fail "no login"
    log_in "$w"
    w=$(wait_other_window "User Authorization:" "$w" 60) || fail "no confirmation asked"
    log_in "$w"
    advice_then_main
    WARNING=$ADVICE
    first_run_settings "Ada Lovelace" "$WARNING"
    wait_shown "The Data Zelvane" "" 60 >/dev/null || fail "the main window is not shown after the settings"
}

# After a new master password: the advice to keep it, answered when it comes before the main
# window does (its id in ADVICE, else ""), then the main window (MAIN).
advice_or_main() {
    window_shown "The Data Zelvane" && return 0
    ADVICE=$(xdotool search --onlyvisible --name "^Info:\$" 2>/dev/null | head -1)
    [ -n "$ADVICE" ]
}
advice_then_main() {
    ADVICE=""
    try_until 60 advice_or_main || fail "neither the advice to keep the master password nor the main window came"
    [ -n "$ADVICE" ] && press "$ADVICE" Return
    # shellcheck disable=SC2034 # read by the scripts that source this
    MAIN=$(wait_shown "The Data Zelvane" "" 60) || fail "no main window after the login"
}

# Clicks "Encrypt File" or "Decrypt File" in MAIN and picks FILE in the file dialog that
# follows. DIALOG is the encrypt or decrypt dialog, shown and waiting for its key: titled
# TITLE ("Decrypt A File:" or "Encrypt A File:" unless given; a folder's container opens
# "Decrypt A Folder:").
pick_from_main() {
    local what=$1 file=$2 title=${3:-"${1^} A File:"} button picker=""
    case $what in
        encrypt) button=EFile ;;
        decrypt) button=DFile ;;
        *) fail "pick_from_main: no button \"$what\"" ;;
    esac
    # The main window takes no clicks while it is still busy with what came before (the
    # settings of a first start); a click it let pass is made again.
    # A loaded machine may take a while to make the dialog of a click it did take: a second
    # click then opens a second one, so the wait for each is generous.
    local try
    for ((try = 0; try < 3; try++)); do
        click_control "The Data Zelvane" "$button"
        picker=$(wait_window "Choose a file to $what:" 40 2>/dev/null) && break
    done
    [ -n "$picker" ] || fail "no file dialog to $what after three clicks on $button"
    type_into "$picker" "$file"
    xdotool key Return
    DIALOG=$(wait_shown "$title" "" 60) || fail "no $what dialog \"$title\""
}

# Return (No, the default button) on the question BOX that the dialog titled TITLE asked:
# the question goes, the dialog stays and, once it has done what it does on the answer,
# STATE (a command) prints what it printed before the question (BEFORE): nothing written.
answer_no() {
    local box=$1 title=$2 state=$3 before=$4
    press "$box" Return
    try_until 60 window_gone_id "$box" || fail "the question stayed after No"
    wait_settled "$title" pOk
    [ "$($state)" = "$before" ] || fail "No wrote something: $($state)"
    window_shown "$title" || fail "the dialog closed after No"
}

# Yes (Alt+Y) on the question BOX that the dialog titled TITLE asked: the result box comes
# (kept as the screenshot SHOT when given) and is answered, and the dialog goes.
answer_yes() {
    local box=$1 title=$2 shot=${3:-} info
    press "$box" alt+y
    info=$(wait_shown "Info:" "$WARNING" 60) || fail "no result box after Yes"
    [ -z "$shot" ] || screenshot "$info" "$shot"
    click_ok "$info"
    wait_gone "$title" 60 "the dialog \"$title\" stayed open"
}

# A first start up to View/Edit: first_start_to_main, then "Decrypt File" on ENCRYPTED with
# the secret key SECRET and a click on View/Edit. VIEW_DIALOG is the decrypt dialog, left waiting for the viewer.
first_start_view_edit() {
    local encrypted=$1 secret=$2
    first_start_to_main
    pick_from_main decrypt "$encrypted"
    VIEW_DIALOG=$DIALOG
    type_into "$VIEW_DIALOG" "$secret"
    click_control "Decrypt A File:" pViewEdit
}

peer_start() {
    PEER_LOG="$E2E_RUN/peer.log"
    local ready="$E2E_RUN/peer.ready" i
    rm -f "$ready"
    # It stays up longer than any run takes; the run ends it.
    "$ZV_PEER" --log "$PEER_LOG" --ready "$ready" --seconds 600 "$@" >>"$E2E_RUN/peer.out" 2>&1 &
    PEER_PID=$!
    E2E_PIDS+=("$PEER_PID")
    try_until 60 test -s "$ready" || fail "the window peer did not register its window"
}

# Text files open in EXEC (an Exec line without its file argument) on this run's desktop.
# The program registers its own type in the user's folders at start, so the viewer's entry
# and the default lie in the system-wide ones.
use_text_viewer() {
    local exec=$1
    mkdir -p "$E2E_RUN/sysdata/mime" "$E2E_RUN/sysdata/applications" "$E2E_RUN/sysconfig"
    export XDG_DATA_DIRS="$E2E_RUN/sysdata"
    export XDG_CONFIG_DIRS="$E2E_RUN/sysconfig"
    printf '50:text/plain:*.txt\n' >"$E2E_RUN/sysdata/mime/globs2"
    cat >"$E2E_RUN/sysdata/applications/zv-test-viewer.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Test viewer
Exec=$exec %f
MimeType=text/plain;
ENTRY
    printf '[Default Applications]\ntext/plain=zv-test-viewer.desktop\n' >"$E2E_RUN/sysconfig/mimeapps.list"
}

# A letter "first draft" encrypted by the engine under SECRET, its clear copy removed:
# SAMPLE is the container's path.
make_sample_container() {
    local plain="$E2E_RUN/files/letter.txt"
    printf 'first draft\n' >"$plain"
    # shellcheck disable=SC2034 # read by the scripts that source this
    SAMPLE=$("$PROBE" encrypt "$plain" "$1") || fail "the engine cannot encrypt the sample"
    rm -f "$plain"
}

# The hex bytes of a file.
hex_of_file() {
    od -An -v -tx1 "$1" | tr -d ' \n'
}

# The hex bytes of a text.
hex_of() {
    printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'
}
