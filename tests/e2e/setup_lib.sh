# What the installer's end-to-end runs share: the package made by scripts/package, the
# wizard driven through to its end with every box answered, the boxes' texts read from the
# accessibility bus, and a user's home. Source it after e2e_lib.sh; the caller sets
# ZV_BUILD_DIR and SOURCE_DIR.

SETUP="$ZV_BUILD_DIR/setup/setup"
MANIFEST_TOOL="$ZV_BUILD_DIR/tools/zelvane_setup_manifest"

# What the boxes say, read from the accessibility bus of the run's own session bus: the
# programs started from here on export their windows there. Each box's texts go into
# BOX_LOG before it is answered, the wizard's into WIZARD_LOG once it is shown.
BOX_TEXT="$(dirname "$0")/box_text.py"
read_boxes() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus: run this scenario under dbus-run-session"
    /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' ||
        fail "no accessibility bus"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    BOX_LOG="$E2E_RUN/boxes.txt"
    WIZARD_LOG="$E2E_RUN/wizard.txt"
    : >"$BOX_LOG"
}

# Appends a line "TITLE text" to the log for every label of the window of that title.
log_texts() {
    local title=$1 log=$2 i
    for ((i = 0; i < 20; i++)); do
        /usr/bin/python3 "$BOX_TEXT" "$title" >"$E2E_RUN/texts.out" 2>/dev/null && break
        sleep 0.2
    done
    awk -v t="$title" '{ print t " " $0 }' "$E2E_RUN/texts.out" >>"$log"
}

# The home, desktop and XDG folders of a user whose home is DIR, made when missing.
user_home() {
    mkdir -p "$1/.config" "$1/.local/share" "$1/Desktop"
    export HOME=$1
    export XDG_CONFIG_HOME="$1/.config"
    export XDG_DATA_HOME="$1/.local/share"
}

# The first time a box is seen (the ids seen so far in LOGGED), its texts go into BOX_LOG
# when the run reads them; true then.
log_new_box() {
    case " $LOGGED " in *" $1 "*) return 1 ;; esac
    LOGGED="$LOGGED $1"
    [ -z "${BOX_LOG:-}" ] || log_texts "$2" "$BOX_LOG"
    return 0
}

# The run's own private temporary folder.
private_tmp() {
    mkdir -m 700 "$E2E_RUN/tmp"
    export TMPDIR="$E2E_RUN/tmp"
}

tmp_empty() {
    [ -z "$(ls -A "$TMPDIR")" ] || fail "left in the temporary folder: $(ls -A "$TMPDIR")"
}

make_package() {
    "$SOURCE_DIR/scripts/package" --build "$ZV_BUILD_DIR" --stage "$E2E_RUN/stage" --out "$E2E_RUN/ZV-Full.run" "$@" \
        >>"$E2E_RUN/package.out" 2>&1 || fail "the package was not made: $(cat "$E2E_RUN/package.out")"
}

# The installer in an unpacked package folder below $TMPDIR, as the stub leaves it.
unpacked_setup() {
    mkdir -m 700 "$TMPDIR/unpacked"
    cp "$SETUP" "$TMPDIR/unpacked/setup"
}

setup_start() {
    (cd "$1" && exec ./"$2" "${@:3}") >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
}

# Presses Return on every box of that title until the process ends; the count in ANSWERED.
answer_until_end() {
    local title=$1 pid=$2 seconds=$3 i w
    ANSWERED=0
    for ((i = 0; i < seconds * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        w=$(find_window "$title")
        if [ -n "$w" ]; then
            xdotool windowfocus --sync "$w" key Return 2>/dev/null && ANSWERED=$((ANSWERED + 1))
            sleep 0.3
        fi
        sleep 0.1
    done
    fail "the process did not end within $seconds s"
}

# A click at a point of the window (no window manager runs, so the point is the client's).
click_in() {
    xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "cannot click in window $1"
}

# The wizard's Accept button, later its Install button.
ACCEPT_X=157
ACCEPT_Y=342

# Drives the wizard of the running installer: Accept before reading (the hint), the
# agreement to its end, Accept, then Install; every box after that is answered with Return
# until the installer ends; a problem report among them fails the run. The boxes' titles
# in BOXES.
drive_wizard() {
    local pid=$1 w box i
    LOGGED=""
    w=$(wait_window "Quenor Installer" 30) || fail "no wizard"
    # The installer itself, so that a failing run ends it too.
    i=$(xdotool getwindowpid "$w" 2>/dev/null) && E2E_PIDS+=("$i")
    xdotool search --sync --onlyvisible --name "^Quenor Installer\$" >/dev/null 2>&1
    sleep 1
    [ -n "${WIZARD_LOG:-}" ] && log_texts "Quenor Installer" "$WIZARD_LOG"
    click_in "$w" $ACCEPT_X $ACCEPT_Y
    box=$(wait_window "Info:" 20) || fail "no reading hint for an Accept before reading"
    press "$box" Return
    # The wheel over the agreement, as a reader scrolls it; a busy machine may need a
    # second turn before Accept takes.
    local read=0
    for ((i = 0; i < 4 && !read; i++)); do
        sleep 0.5
        xdotool mousemove --window "$w" 200 150 click --repeat 40 --delay 20 5 || fail "cannot scroll the agreement"
        sleep 0.5
        click_in "$w" $ACCEPT_X $ACCEPT_Y
        if box=$(wait_window "Info:" 3 2>/dev/null); then
            press "$box" Return
        else
            read=1
        fi
    done
    [ $read = 1 ] || fail "the agreement did not count as read"
    sleep 0.5
    click_in "$w" $ACCEPT_X $ACCEPT_Y
    BOXES=""
    for ((i = 0; i < 600; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            # A problem report is a failed install, whatever else it did.
            case $BOXES in *"|Debug:"*) fail "the install reported a problem (boxes: $BOXES)" ;; esac
            return 0
        fi
        for box in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            [ "$box" = "$w" ] && continue
            title=$(xdotool getwindowname "$box" 2>/dev/null)
            case $title in
            "" | "Quenor Installer") continue ;;
            esac
            BOXES="$BOXES|$title"
            log_new_box "$box" "$title"
            xdotool windowfocus --sync "$box" key Return 2>/dev/null
            sleep 0.3
        done
        sleep 0.1
    done
    fail "the installer did not end within 60 s"
}

# Runs the package from its folder and drives the install.
install_package() {
    local package=$1
    (cd "$(dirname "$package")" && exec sh "$(basename "$package")") >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    drive_wizard "$ZV_PID"
    zv_wait_exit "$ZV_PID" 10
    [ "$ZV_RC" = 0 ] || fail "the package ended with $ZV_RC"
}

# Every manifest entry of the stage is installed and checks against its checksum.
check_installed() {
    local inst=$1 check="$E2E_RUN/check"
    rm -rf "$check"
    mkdir "$check"
    cp -r "$inst"/. "$check/"
    cp "$inst/uninstall" "$check/setup" 2>/dev/null || cp "$inst/un-install" "$check/setup" ||
        fail "no uninstaller in $inst"
    cp "$E2E_RUN/stage/SETUP.PHF" "$check/"
    "$MANIFEST_TOOL" --check "$check" >"$E2E_RUN/installed.out" || fail "installed files differ: $(cat "$E2E_RUN/installed.out")"
}
