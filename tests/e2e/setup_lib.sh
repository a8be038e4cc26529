# shellcheck shell=bash
# What the installer's end-to-end runs share: the package made by scripts/package, the
# wizard driven through to its end with every box answered, the boxes' texts read from the
# accessibility bus, and a user's home. Source it after e2e_lib.sh; the caller sets
# ZV_BUILD_DIR and SOURCE_DIR.

SETUP="$ZV_BUILD_DIR/setup/setup"
# The box that ends an install in which every file was copied.
# shellcheck disable=SC2034 # read by the scripts that source this
DONE_BOX="Setup has completed successfully."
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
    local title=$1 log=$2
    try_until 60 eval '/usr/bin/python3 "$BOX_TEXT" "$title" >"$E2E_RUN/texts.out" 2>/dev/null'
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

# The package in the run folder: ZV-Full.run and its stage. The one the ctest run made
# (e2e_package_made, into the build folder) is copied; with options, as for an installer of
# the run's own, the run makes its own.
SHARED_PACKAGE="$ZV_BUILD_DIR/e2e-package"
make_package() {
    if [ $# = 0 ]; then
        [ -x "$SHARED_PACKAGE/ZV-Full.run" ] && [ -d "$SHARED_PACKAGE/stage" ] ||
            fail "no package in $SHARED_PACKAGE: the test e2e_package_made makes it (ctest runs it first)"
        cp -- "$SHARED_PACKAGE/ZV-Full.run" "$E2E_RUN/ZV-Full.run" && cp -r -- "$SHARED_PACKAGE/stage" "$E2E_RUN/stage" ||
            fail "cannot copy the package from $SHARED_PACKAGE"
        return 0
    fi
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
    local title=$1 pid=$2 seconds=$3 end w
    ANSWERED=0
    end=$((SECONDS + seconds))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$end" ] || fail "the process did not end within $seconds s"
        w=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
        if [ -n "$w" ] && xdotool windowfocus --sync "$w" key Return 2>/dev/null; then
            ANSWERED=$((ANSWERED + 1))
            # The same box is not answered twice: it goes, or another of the title comes.
            try_until 60 window_gone_id "$w"
        fi
        sleep 0.1
    done
}

# A shown box's texts for a report: what the accessibility bus gives when the run reads it.
box_report() {
    if [ -n "${BOX_LOG:-}" ]; then
        /usr/bin/python3 "$BOX_TEXT" "$1" 2>/dev/null | tr '\n' ' '
    else
        echo "(its text is read only on a session bus)"
    fi
}

# The agreement page has gone once Accept has turned into Install.
wizard_turned() { control_text "Quenor Installer" pAccept && [ "$TEXT" = Install ]; }
# The hint to read the agreement first (its id in HINT), or the page turned.
hint_or_turned() {
    wizard_turned && { HINT=""; return 0; }
    HINT=$(xdotool search --onlyvisible --name "^Info:\$" 2>/dev/null | head -1)
    [ -n "$HINT" ]
}

# The wizard of the running installer (its id in WIZARD) taken to its folder page: Accept
# before reading (the hint), the agreement to its end, Accept.
turn_wizard_page() {
    local w i box left top width height
    w=$(wait_shown "Quenor Installer" "" 60) || fail "no wizard"
    WIZARD=$w
    # The installer itself, so that a failing run ends it too.
    i=$(xdotool getwindowpid "$w" 2>/dev/null) && E2E_PIDS+=("$i")
    [ -n "${WIZARD_LOG:-}" ] && log_texts "Quenor Installer" "$WIZARD_LOG"
    click_control "Quenor Installer" pAccept
    box=$(wait_shown "Info:" "" 60) || fail "no reading hint for an Accept before reading"
    press "$box" Return
    wait_gone "Info:" 60 "the reading hint stayed open"
    # The wheel over the agreement, as a reader scrolls it; a busy machine may need another
    # turn before Accept takes, which the hint coming again tells.
    local read=0
    for ((i = 0; i < 4 && !read; i++)); do
        control_rect "Quenor Installer" pLicense
        read -r left top width height <<<"$RECT"
        focus_window "$w"
        xdotool mousemove --sync $((left + width / 2)) $((top + height / 2)) click --repeat 40 --delay 20 5 ||
            fail "cannot scroll the agreement"
        click_control "Quenor Installer" pAccept
        try_until 60 hint_or_turned || fail "Accept neither turned the page nor gave the hint"
        if [ -n "$HINT" ]; then
            press "$HINT" Return
            wait_gone "Info:" 60 "the reading hint stayed open"
        else
            read=1
        fi
    done
    [ $read = 1 ] || fail "the agreement did not count as read"
}

# Drives the wizard of the running installer: Accept before reading (the hint), the
# agreement to its end, Accept, then Install. The boxes that follow are answered with
# Return until the installer ends, but only those whose titles EXPECTED names (a list
# "Title:|Other Title:"); any other box fails the run with its title and text. The boxes'
# titles in BOXES, each after a "|".
drive_wizard() {
    LOGGED=""
    turn_wizard_page
    click_control "Quenor Installer" pAccept
    BOXES=""
    answer_wizard_boxes "$@"
}

# The boxes of the running installer PID that follow an Install, answered as drive_wizard
# says, until it ends; the wizard's id in WIZARD. A box answered before (its id in LOGGED)
# is not logged again.
answer_wizard_boxes() {
    local pid=$1 expected=${2:-} w=$WIZARD box title
    local end=$((SECONDS + 300))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$end" ] || fail "the installer did not end within 300 s (boxes: $BOXES)"
        for box in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            [ "$box" = "$w" ] && continue
            title=$(xdotool getwindowname "$box" 2>/dev/null)
            case $title in
            "" | "Quenor Installer") continue ;;
            esac
            case "|$expected|" in
            *"|$title|"*) ;;
            *) fail "an unexpected box \"$title\" came (expected: ${expected:-none}): $(box_report "$title")" ;;
            esac
            BOXES="$BOXES|$title"
            if log_new_box "$box" "$title"; then
                # The box the run wants a picture of (SHOT_OF), as the user first sees it.
                [ -n "${SHOT_OF:-}" ] && [ "$title" = "$SHOT_OF" ] && screenshot "$box" "$SHOT_NAME"
            fi
            xdotool windowfocus --sync "$box" key Return 2>/dev/null
            try_until 60 window_gone_id "$box"
        done
        sleep 0.1
    done
    echo "wizard boxes: $BOXES"
}

# Runs the package from its folder and drives the install, answering the boxes EXPECTED
# names (see drive_wizard); the package's exit code in ZV_RC.
run_package() {
    local package=$1 expected=$2
    (cd "$(dirname "$package")" && exec sh "$(basename "$package")") >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    drive_wizard "$ZV_PID" "$expected"
    zv_wait_exit "$ZV_PID" 60
}

# The package started from its folder, as run_package starts it, its id in ZV_PID; the
# caller drives the wizard.
start_package() {
    (cd "$(dirname "$1")" && exec sh "$(basename "$1")") >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    LOGGED="" BOXES=""
}

# FOLDER typed into the folder page's field in place of what it showed.
type_install_folder() {
    click_control "Quenor Installer" pInstallFolder
    xdotool key ctrl+a BackSpace
    xdotool type --delay 25 -- "$1"
    wait_text "Quenor Installer" pInstallFolder "$1" 60
}

# Install clicked on the folder page, and the box of that TITLE that follows it: its id in
# BOX, its texts logged, its picture taken as NAME.
install_until_box() {
    local title=$1 name=$2
    click_control "Quenor Installer" pAccept
    BOX=$(wait_shown "$title" "" 60) || fail "no \"$title\" box after Install"
    log_texts "$title" "$BOX_LOG"
    screenshot "$BOX" "$name"
}

# As run_package, for an install that must complete.
install_package() {
    run_package "$@"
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

# ---- the installed program's entries and the uninstall

# The entries the install makes in the menu and on the desktop, and its handler of .zve files.
# shellcheck disable=SC2034 # read by the scripts that source this
ENTRY=Data-Zelvane.desktop UNINSTALL_ENTRY=Uninstall-Data-Zelvane.desktop HANDLER=Quenor.DataZelvane.v1.desktop

ENTRY_EXEC="$(dirname "$0")/entry_exec.py"

# Starts the program of a desktop entry the way a launcher does: its Exec in its Path.
start_entry() {
    local entry=$1 path
    local -a exec
    mapfile -t exec < <(python3 "$ENTRY_EXEC" "$entry" Exec) || fail "no Exec in $entry"
    path=$(python3 "$ENTRY_EXEC" "$entry" Path) || fail "no Path in $entry"
    (cd "$path" && exec "${exec[@]}") >>"$E2E_RUN/entry.out" 2>&1 &
    ENTRY_PID=$!
    E2E_PIDS+=("$ENTRY_PID")
}

# The installed program's first start from the menu entry in GROUP, up to a file encrypted
# with a secret key (ENCRYPTED); then the program is ended, as the uninstall needs.
encrypt_with_installed() {
    local w result_box box
    start_entry "$1/Data-Zelvane.desktop"
    w=$(wait_window "User Authorization:" 60) || fail "the entry started no program"
    log_in "$w"
    w=$(wait_other_window "User Authorization:" "$w" 60) || fail "no confirmation asked"
    log_in "$w"
    advice_then_main
    WARNING=$ADVICE
    first_run_settings "Ada Lovelace" "$WARNING"
    mkdir -p "$E2E_RUN/files"
    printf 'a letter\n' >"$E2E_RUN/files/letter.txt"
    pick_from_main encrypt "$E2E_RUN/files/letter.txt"
    type_into "$DIALOG" "$SECRET"
    xdotool key Return
    result_box=$(wait_shown "Info:" "$WARNING" 60) || fail "no result box"
    click_ok "$result_box"
    box=$(wait_shown "Info:" "$result_box" 60) || fail "no lost-key box"
    click_ok "$box"
    ENCRYPTED="$E2E_RUN/files/letter_txt.zve"
    try_until 60 test -f "$ENCRYPTED" || fail "nothing was encrypted: $(ls "$E2E_RUN/files")"
    local pid
    pid=$(xdotool getwindowpid "$MAIN") || fail "no process for the main window"
    kill "$pid"
    try_until 60 program_gone "$pid" || fail "the program did not end"
}

program_gone() { ! kill -0 "$1" 2>/dev/null; }

# The uninstall's questions: each has No as its default, so Yes is given with Alt+Y.
UNINSTALL_QUESTIONS="|Confirm Uninstall:|Confirm Deleting of Data:|Data File Found:|"

# Answers the boxes the uninstall shows, each box's texts logged first, until its temporary
# copy has ended and removed its folder: Yes (Alt+Y) to its questions and Return (OK) to the
# rest, except the question about the user's files ("Data File Found:"), which gets KEY
# (alt+y, or Escape for No). Only boxes whose titles EXPECTED names ("Title:|Other Title:")
# are answered; any other fails the run with its text. BOXES: the titles in order; COPY_EXE:
# the program that showed the first box. With SHOT_OF set to a title, the first box of that
# title is shot as SHOT_NAME first.
answer_uninstall() {
    local expected=$1 key=${2:-alt+y} seen="" box title pid end=$((SECONDS + 300))
    COPY_EXE="" LOGGED="" BOXES=""
    while :; do
        [ "$SECONDS" -lt "$end" ] || fail "the uninstall did not end within 300 s (boxes: $BOXES)"
        if [ -z "$seen" ]; then
            for d in "$TMPDIR"/zelvane-uninstall-*; do [ -d "$d" ] && seen=$d; done
        elif [ ! -d "$seen" ]; then
            return 0
        fi
        for box in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            title=$(xdotool getwindowname "$box" 2>/dev/null)
            [ -n "$title" ] || continue
            case "|$expected|" in
            *"|$title|"*) ;;
            *) fail "an unexpected box \"$title\" came (expected: $expected): $(box_report "$title")" ;;
            esac
            if log_new_box "$box" "$title"; then
                BOXES="$BOXES|$title"
                # The box the run wants a picture of (SHOT_OF), as the user first sees it.
                [ -n "${SHOT_OF:-}" ] && [ "$title" = "$SHOT_OF" ] && screenshot "$box" "$SHOT_NAME"
                if [ -z "$COPY_EXE" ] && pid=$(xdotool getwindowpid "$box" 2>/dev/null); then
                    COPY_EXE=$(readlink "/proc/$pid/exe")
                    E2E_PIDS+=("$pid")
                fi
            fi
            if [ "$title" = "Data File Found:" ]; then
                xdotool windowfocus --sync "$box" key "$key" 2>/dev/null
            elif case $UNINSTALL_QUESTIONS in *"|$title|"*) true ;; *) false ;; esac then
                xdotool windowfocus --sync "$box" key alt+y 2>/dev/null
            else
                xdotool windowfocus --sync "$box" key Return 2>/dev/null
            fi
            try_until 60 window_gone_id "$box"
        done
        sleep 0.1
    done
}

# The uninstall's first question for an installation in DIR, as box_said takes it: every
# folder it deletes in (DIR, and below it its help and OldVersion folders that are there),
# each ending in '/', then every kind of entry it removes with where it lies. Asked before
# the uninstall removes them.
first_question() {
    local text='Are you sure you want to completely remove\n     Data Zelvane and all its components?\n\nFiles will be deleted in:' d
    text="$text\\n   $1/"
    for d in Help OldVersion; do [ -d "$1/$d" ] && text="$text\\n      $d/"; done
    text="$text\\n\\nThese entries will be removed too:"
    text="$text\\n   the menu entries and their folder:\\n      $XDG_DATA_HOME/applications/$(basename "$1")/"
    text="$text\\n   the desktop entries:\\n      $HOME/Desktop/"
    text="$text\\n   the icon of encrypted files (.zve):\\n      $XDG_DATA_HOME/icons/hicolor/"
    text="$text\\n   the opening of encrypted files with Data Zelvane:\\n      $XDG_DATA_HOME/applications/"
    text="$text\\n      $XDG_DATA_HOME/mime/packages/\\n      $XDG_CONFIG_HOME/mimeapps.list"
    echo "$text"
}

# The box of that title said exactly TEXT (line breaks as "\n"; a last one does not count).
box_said() {
    grep -qxF -e "$1 $2" -e "$1 $2\\n" "$BOX_LOG" || fail "no \"$1\" box saying \"$2\": $(cat "$BOX_LOG")"
}
