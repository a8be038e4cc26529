# End-to-end runs of the real program on a virtual X display (the caller runs under
# xvfb-run). Source this file; every wait is bounded and every process it starts is ended
# by its own id when the run ends.
#
#   e2e_setup NAME      a run folder below the build folder with a copy of the program
#                       folder, a home and desktop folders, and a private 0700 runtime folder
#   zv_start ARGS...    starts the copied program; its id in ZV_PID
#   zv_wait_exit PID S  waits up to S seconds for it to end; its exit code in ZV_RC
#   wait_window TITLE S the id of a window with exactly that title, within S seconds;
#                       fails (status 1) without ending the run: w=$(wait_window ..) || fail ..
#   wait_other_window TITLE OLD S   likewise, a window other than OLD (its replacement)
#   no_window TITLE     fails when a window with that title exists
#   type_into WIN TEXT  focuses the window (no window manager runs, so windowfocus) and types
#   press WIN KEY       focuses the window and presses the key
#   wait_shown TITLE OLD S  likewise, only a shown (mapped) window other than OLD
#   log_in WIN / log_in_stored WIN  the master password at a first / a later start
#   first_run_settings NAME [OLD]  answers a first start's settings dialog with NAME
#   first_start_to_main  a first start up to the main window's buttons (MAIN, WARNING)
#   pick_from_main encrypt|decrypt FILE  the main window's button, FILE picked; DIALOG follows
#   first_start_view_edit FILE KEY  a first start up to View/Edit of an encrypted file
#   use_text_viewer EXEC  text files open in EXEC on this run's desktop
#   make_sample_container KEY  an encrypted letter (SAMPLE); hex_of_file FILE its bytes
#   peer_start ARGS...  the window peer (class, title, reply) with its log and ready file
#   fail TEXT / pass    the verdict; pass removes the run folder
#
# Set by the caller: ZV_PROGRAM_DIR (the build's program folder), ZV_PEER (the window
# peer), ZV_BUILD_DIR (the build folder).

set -u

E2E_PIDS=()
E2E_RUN=""

fail() {
    echo "FAIL: $*" >&2
    echo "--- windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
    [ -n "$E2E_RUN" ] && [ -f "$E2E_RUN/prog/Debug.txt" ] && { echo "--- Debug.txt" >&2; cat "$E2E_RUN/prog/Debug.txt" >&2; }
    [ -n "$E2E_RUN" ] && echo "run folder kept: $E2E_RUN" >&2
    e2e_stop_all
    exit 1
}

pass() {
    e2e_stop_all
    [ -n "$E2E_RUN" ] && rm -rf "$E2E_RUN"
    echo "PASS"
    exit 0
}

e2e_stop_all() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    E2E_PIDS=()
}
trap 'e2e_stop_all' EXIT

e2e_setup() {
    local name=$1
    [ -x "$ZV_PROGRAM_DIR/zelvane" ] || fail "no program at $ZV_PROGRAM_DIR/zelvane"
    # Below the build folder: settings in temporary space open read-only, and the program
    # refuses a working folder there. The name holds digits only after the scenario's name,
    # so no "Test" or "temp" can appear by chance.
    local root="$ZV_BUILD_DIR/e2e"
    mkdir -p "$root"
    E2E_RUN="$root/$name-$$-$RANDOM"
    rm -rf "$E2E_RUN"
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

zv_start() {
    "$E2E_RUN/prog/zelvane" "$@" >>"$E2E_RUN/zelvane.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
}

zv_wait_exit() {
    local pid=$1 seconds=$2 i
    for ((i = 0; i < seconds * 10; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            ZV_RC=$?
            return 0
        fi
        sleep 0.1
    done
    fail "process $pid did not end within $seconds s"
}

find_window() {
    xdotool search --name "^$1\$" 2>/dev/null | head -1
}

wait_window() {
    local title=$1 seconds=$2 i w
    for ((i = 0; i < seconds * 10; i++)); do
        w=$(find_window "$title")
        if [ -n "$w" ]; then
            echo "$w"
            return 0
        fi
        sleep 0.1
    done
    echo "no window \"$title\" within $seconds s" >&2
    return 1
}

# A window with that title other than the one given (a dialog that replaced it).
wait_other_window() {
    local title=$1 old=$2 seconds=$3 i w
    for ((i = 0; i < seconds * 10; i++)); do
        for w in $(xdotool search --name "^$title\$" 2>/dev/null); do
            if [ "$w" != "$old" ]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "no new window \"$title\" within $seconds s" >&2
    return 1
}

no_window() {
    [ -z "$(find_window "$1")" ] || fail "a window \"$1\" is shown"
}

# A window is found by its title as soon as it exists; it takes the focus only once it is
# mapped, which a slow program may not have done yet.
focus_window() {
    local i
    for ((i = 0; i < 50; i++)); do
        xdotool windowfocus --sync "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "cannot focus window $1"
}

type_into() {
    focus_window "$1"
    xdotool type --delay 25 -- "$2"
}

press() {
    focus_window "$1"
    xdotool key "$2"
}

# Types the run's master password ($PASSWORD, set by the scenario) into a login and sends it.
log_in() {
    type_into "$1" "$PASSWORD"
    xdotool key Return
}

# The same at a later start, where the login takes the stored password as soon as it is
# complete: a Return typed after it would answer whatever box comes next, so it is pressed
# only when the login stays open.
log_in_stored() {
    local i
    type_into "$1" "$PASSWORD"
    for ((i = 0; i < 30; i++)); do
        [ -z "$(xdotool search --onlyvisible --name "^User Authorization:\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    xdotool key Return
}

# Presses the OK button of a box with the mouse: the box's only button, at its bottom right.
click_ok() {
    local width height
    eval "$(xdotool getwindowgeometry --shell "$1")"
    width=$WIDTH
    height=$HEIGHT
    xdotool mousemove --window "$1" $((width - 50)) $((height - 22)) sleep 0.2 click 1
}

# Answers the box of that title with Return once it is shown.
answer_box() {
    local w
    w=$(wait_window "$1" "${2:-15}") || fail "the box \"$1\" was not shown"
    press "$w" Return
}

# A shown window of that title other than OLD: a box that has been answered may live on
# unmapped under the same title.
wait_shown() {
    local title=$1 old=$2 seconds=$3 i w
    for ((i = 0; i < seconds * 10; i++)); do
        for w in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            if [ "$w" != "$old" ]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "no shown window \"$title\" within $seconds s" >&2
    return 1
}

# The settings dialog of a first start, shown once the verse splash has gone: the name
# (two words) typed into its name box and saved; the box that reports the sample key pair
# set up under that name is answered. OLD: an "Info:" box already answered.
first_run_settings() {
    local name=$1 old=${2:-} w box
    w=$(wait_shown "Settings:" "" 30) || fail "no settings dialog at the first start"
    # The name box ends at the right margin, at (560, 87) of the 633 x 193 design; the
    # dialog is scaled to the screen's font.
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$w")"
    focus_window "$w"
    xdotool mousemove --window "$w" $((WIDTH * 560 / 633)) $((HEIGHT * 87 / 193)) sleep 0.2 click 1
    type_into "$w" "$name"
    xdotool key Return
    box=$(wait_shown "Info:" "$old" 15) || fail "no report of the key pair"
    press "$box" Return
    for ((i = 0; i < 50; i++)); do
        [ -z "$(xdotool search --onlyvisible --name "^Settings:\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "the settings dialog stayed open"
}

# A first start up to the main window's buttons: the master password ($PASSWORD) picked
# and confirmed, the advice to keep it answered when it comes, the name "Ada Lovelace"
# given. MAIN is the main window, WARNING the advice box ("" when none came).
first_start_to_main() {
    local w
    zv_start
    w=$(wait_window "User Authorization:" 20) || fail "no login"
    log_in "$w"
    w=$(wait_other_window "User Authorization:" "$w" 10) || fail "no confirmation asked"
    log_in "$w"
    WARNING=""
    if WARNING=$(wait_shown "Info:" "" 5 2>/dev/null); then press "$WARNING" Return; else WARNING=""; fi
    MAIN=$(wait_window "The Data Zelvane" 20) || fail "no main window"
    first_run_settings "Ada Lovelace" "$WARNING"
    sleep 1
}

# Clicks "Encrypt File" or "Decrypt File" in MAIN and picks FILE in the file dialog that
# follows. DIALOG is the encrypt or decrypt dialog, shown and waiting for its key.
pick_from_main() {
    local what=$1 file=$2 x picker
    # "Encrypt File" lies below the encrypt heading, its centre at (94, 84) of the client
    # area; "Decrypt File" one button (140) further right.
    case $what in
        encrypt) x=94 ;;
        decrypt) x=234 ;;
        *) fail "pick_from_main: no button \"$what\"" ;;
    esac
    focus_window "$MAIN"
    xdotool mousemove --window "$MAIN" "$x" 84 sleep 0.3 click 1
    picker=$(wait_window "Choose a file to $what:" 15) || fail "no file dialog to $what"
    type_into "$picker" "$file"
    xdotool key Return
    DIALOG=$(wait_shown "${what^} A File:" "" 15) || fail "no $what dialog"
}

# A first start up to View/Edit: first_start_to_main, then "Decrypt File" on ENCRYPTED with
# the secret key SECRET and a click on View/Edit. VIEW_DIALOG is the decrypt dialog, left waiting for the viewer.
first_start_view_edit() {
    local encrypted=$1 secret=$2
    first_start_to_main
    pick_from_main decrypt "$encrypted"
    VIEW_DIALOG=$DIALOG
    type_into "$VIEW_DIALOG" "$secret"
    # View/Edit: at (290, 280), 100 by 25, of the 574 x 312 design; the dialog is scaled to
    # the screen's font.
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$VIEW_DIALOG")"
    xdotool mousemove --window "$VIEW_DIALOG" $((WIDTH * 340 / 574)) $((HEIGHT * 292 / 312)) sleep 0.3 click 1
}

peer_start() {
    PEER_LOG="$E2E_RUN/peer.log"
    local ready="$E2E_RUN/peer.ready" i
    rm -f "$ready"
    "$ZV_PEER" --log "$PEER_LOG" --ready "$ready" --seconds 60 "$@" >>"$E2E_RUN/peer.out" 2>&1 &
    PEER_PID=$!
    E2E_PIDS+=("$PEER_PID")
    for ((i = 0; i < 100; i++)); do
        [ -s "$ready" ] && return 0
        sleep 0.1
    done
    fail "the window peer did not register its window"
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
