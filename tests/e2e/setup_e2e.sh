#!/usr/bin/env bash
# The installer from its package: the package script and its stub, the manifest read, the
# second installer, the wait for the main program and the uninstaller's temporary copy.
#
#   setup_e2e.sh SCENARIO PROGRAM_DIR WINDOW_PEER BUILD_DIR SOURCE_DIR     (under xvfb-run)

SCENARIO=$1
ZV_PROGRAM_DIR=$2
ZV_PEER=$3
ZV_BUILD_DIR=$4
SOURCE_DIR=$5
. "$(dirname "$0")/e2e_lib.sh"

SETUP="$ZV_BUILD_DIR/setup/setup"
MANIFEST_TOOL="$ZV_BUILD_DIR/tools/zelvane_setup_manifest"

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

case $SCENARIO in
package)
    e2e_setup package
    private_tmp
    make_package
    [ -x "$E2E_RUN/ZV-Full.run" ] || fail "no ZV-Full.run"
    "$MANIFEST_TOOL" --check "$E2E_RUN/stage" >"$E2E_RUN/check.out" || fail "entries differ: $(cat "$E2E_RUN/check.out")"
    for entry in setup zelvane Zelvane.phf Profile.phf History.phf Help; do
        grep -q "^ok  $entry " "$E2E_RUN/check.out" || fail "the manifest lacks $entry"
    done
    (cd "$E2E_RUN" && exec sh ZV-Full.run) >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    # The wizard opens on its agreement; Esc there closes it without a box.
    w=""
    for ((i = 0; i < 300; i++)); do
        kill -0 "$ZV_PID" 2>/dev/null || fail "the installer ended without showing its wizard"
        [ -z "$(find_window "Duplicate Program:")$(find_window "Debug:")" ] || fail "a box was shown"
        w=$(find_window "Quenor Installer")
        [ -n "$w" ] && break
        sleep 0.1
    done
    [ -n "$w" ] || fail "no wizard"
    press "$w" Escape
    zv_wait_exit "$ZV_PID" 10
    [ "$ZV_RC" = 0 ] || fail "the package ended with $ZV_RC"
    tmp_empty
    ;;
stub)
    e2e_setup stub
    private_tmp
    recorder="$E2E_RUN/recorder"
    printf '#!/bin/sh\n{ echo "cwd=$(pwd)"; echo "mode=$(stat -c %%a .)"; echo "args=$*"; echo "sfxname=$sfxname"; } >"%s"\nexit 3\n' \
        "$E2E_RUN/recorded" >"$recorder"
    chmod 755 "$recorder"
    make_package --setup "$recorder"
    (cd "$E2E_RUN/files" && sh ../ZV-Full.run F)
    rc=$?
    [ "$rc" = 3 ] || fail "the stub did not pass on the installer's code 3 but $rc"
    grep -q "^cwd=$TMPDIR/zelvane-package\.[A-Za-z0-9]*\$" "$E2E_RUN/recorded" || fail "started in: $(cat "$E2E_RUN/recorded")"
    grep -qx "mode=700" "$E2E_RUN/recorded" || fail "the folder is not private: $(cat "$E2E_RUN/recorded")"
    grep -qx "args=F" "$E2E_RUN/recorded" || fail "arguments: $(cat "$E2E_RUN/recorded")"
    grep -qx "sfxname=$E2E_RUN/ZV-Full.run" "$E2E_RUN/recorded" || fail "sfxname: $(cat "$E2E_RUN/recorded")"
    tmp_empty
    ;;
missing_field)
    e2e_setup missing_field
    private_tmp
    unpacked_setup
    # A settings record is no manifest: it lacks NUM_DISKS and the rest.
    cp "$E2E_RUN/prog/Zelvane.phf" "$TMPDIR/unpacked/SETUP.PHF"
    setup_start "$TMPDIR/unpacked" setup
    answer_box "Debug:" 20
    answer_until_end "Debug:" "$ZV_PID" 20
    zv_wait_exit "$ZV_PID" 5
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    log=$(find "$E2E_RUN" -name Debug.txt | head -1)
    [ -n "$log" ] || fail "no Debug.txt"
    grep -q "Missing fields in PERM file" "$log" || fail "no report of the missing field in $log"
    ;;
truncated)
    e2e_setup truncated
    private_tmp
    make_package
    size=$(stat -c %s "$E2E_RUN/ZV-Full.run")
    head -c $((size / 2)) "$E2E_RUN/ZV-Full.run" >"$E2E_RUN/short.run"
    (cd "$E2E_RUN" && sh short.run) >"$E2E_RUN/short.out" 2>"$E2E_RUN/short.err"
    rc=$?
    [ "$rc" = 1 ] || fail "a truncated package ended with $rc"
    grep -q "damaged or incomplete" "$E2E_RUN/short.err" || fail "no message: $(cat "$E2E_RUN/short.err")"
    tmp_empty
    ;;
duplicate)
    e2e_setup duplicate
    private_tmp
    make_package
    peer_start --class TpSetupForm --title "Quenor Installer"
    (cd "$E2E_RUN" && exec sh ZV-Full.run) >>"$E2E_RUN/setup.out" 2>&1 &
    ZV_PID=$!
    E2E_PIDS+=("$ZV_PID")
    answer_box "Duplicate Program:" 30
    zv_wait_exit "$ZV_PID" 15
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    tmp_empty
    ;;
running)
    e2e_setup running
    private_tmp
    make_package
    cp "$E2E_RUN/stage/SETUP.PHF" "$E2E_RUN/SETUP.PHF"
    unpacked_setup
    cp "$E2E_RUN/SETUP.PHF" "$TMPDIR/unpacked/"
    peer_start --class TZVMainForm --title "The Data Zelvane"
    setup_start "$TMPDIR/unpacked" setup
    # Every pass of the wait shows the box again.
    w=$(wait_window "Duplicate Program:" 20) || fail "no box while the main program runs"
    press "$w" Return
    w=$(wait_other_window "Duplicate Program:" "$w" 20) || fail "no second box while the main program runs"
    kill "$PEER_PID"
    wait "$PEER_PID" 2>/dev/null
    press "$w" Return
    # Once the main program has gone the wizard opens; Esc closes it.
    for ((i = 0; i < 200; i++)); do
        kill -0 "$ZV_PID" 2>/dev/null || fail "the installer ended without showing its wizard"
        w=$(find_window "Duplicate Program:")
        [ -n "$w" ] && { xdotool windowfocus --sync "$w" key Return 2>/dev/null; sleep 0.3; }
        w=$(find_window "Quenor Installer")
        [ -n "$w" ] && break
        sleep 0.1
    done
    [ -n "$w" ] || fail "no wizard after the main program closed"
    press "$w" Escape
    zv_wait_exit "$ZV_PID" 10
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    ;;
uninstall)
    e2e_setup uninstall
    private_tmp
    cp "$SETUP" "$E2E_RUN/prog/uninstall"
    setup_start "$E2E_RUN/prog" uninstall
    seen=""
    for ((i = 0; i < 300; i++)); do
        for d in "$TMPDIR"/zelvane-uninstall-*; do
            [ -d "$d" ] || continue
            if [ "$(stat -c %a "$d")" = 700 ] && [ -x "$d/uninstall" ] && cmp -s "$d/uninstall" "$SETUP"; then
                seen=$d
            fi
        done
        [ -n "$seen" ] && break
        sleep 0.02
    done
    [ -n "$seen" ] || fail "no executable copy in a private folder below $TMPDIR"
    zv_wait_exit "$ZV_PID" 15
    [ "$ZV_RC" = 0 ] || fail "ended with $ZV_RC"
    # The copy removes its own folder when it ends.
    for ((i = 0; i < 150; i++)); do
        [ -d "$seen" ] || break
        sleep 0.1
    done
    [ ! -d "$seen" ] || fail "the temporary copy's folder stays"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
pass
