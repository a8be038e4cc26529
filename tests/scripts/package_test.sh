#!/usr/bin/env bash
# scripts/package on a build of stand-ins (a program and an installer that only say they
# ran) with the build's real tools: the records it carries are a new installation's, never
# those of the program folder it is made from; a damaged package says so on standard error
# and, started without a terminal, in a window of the desktop's dialog tool.
#
#   package_test.sh SOURCE_DIR PROGRAM_FOLDER_TOOL MANIFEST_TOOL
set -u
source_dir=$1 folder_tool=$2 manifest_tool=$3
. "$(dirname "$0")/script_test_lib.sh"

script_test_root package
export TMPDIR="$ROOT/scratch"
mkdir -p "$TMPDIR"

# The build, its program folder used: the packager's own settings, profile, history and
# keys lie there, as scripts/run leaves them.
build="$ROOT/build"
mkdir -p "$build/app" "$build/tools" "$build/setup"
printf '#!/bin/sh\necho "program"\n' >"$build/app/zelvane"
printf '#!/bin/sh\necho "installer ran" >"%s"\nexit 0\n' "$ROOT/installer.ran" >"$build/setup/setup"
chmod 755 "$build/app/zelvane" "$build/setup/setup"
for f in quenor.jpg zelvane.png zelvane-16.png zelvane-32.png zelvane-48.png zelvane-64.png zelvane-128.png \
    zelvane-256.png; do
    echo "picture $f" >"$build/app/$f"
done
ln -s "$folder_tool" "$build/tools/zelvane_program_folder"
ln -s "$manifest_tool" "$build/tools/zelvane_setup_manifest"
"$folder_tool" "$build/app" >/dev/null || fail "no program folder made"
for f in Zelvane.phf Profile.phf History.phf Ntru.bkey Ntru.vkey; do
    echo "the packager's $f: master password check, name, history" >"$build/app/$f"
done
used=$(cd "$build/app" && cat Zelvane.phf Profile.phf History.phf | cksum)

# The help text says where the records come from.
"$source_dir/scripts/package" --help | grep -q "made fresh into the stage, never the build's program folder's" ||
    fail "the help text does not say where the records come from"

# A new installation's records as the tool makes them just before and just after: the
# history holds the minute it was made, so the package's equals one of the two.
fresh() { mkdir -p "$1" && "$folder_tool" --records-only "$1" >/dev/null || fail "no fresh records in $1"; }
fresh "$ROOT/before"
"$source_dir/scripts/package" --build "$build" --stage "$ROOT/stage" --out "$ROOT/ZV-Full.run" >"$ROOT/package.out" 2>&1 ||
    fail "no package: $(cat "$ROOT/package.out")"
fresh "$ROOT/after"
mkdir "$ROOT/carried"
start=$(awk '/^__ZELVANE_ARCHIVE__$/ { print NR + 1; exit }' "$ROOT/ZV-Full.run")
tail -n +"$start" "$ROOT/ZV-Full.run" | gzip -dc | (cd "$ROOT/carried" && tar -xf -) || fail "the package does not unpack"
for f in Zelvane.phf Profile.phf History.phf; do
    cmp -s "$ROOT/carried/$f" "$ROOT/before/$f" || cmp -s "$ROOT/carried/$f" "$ROOT/after/$f" ||
        fail "the package's $f is not a new installation's"
done
for f in Ntru.bkey Ntru.vkey Debug.txt; do
    [ ! -e "$ROOT/carried/$f" ] || fail "the package carries $f"
done
"$manifest_tool" --check "$ROOT/stage" >"$ROOT/check.out" || fail "the manifest does not match: $(cat "$ROOT/check.out")"
[ "$(cd "$build/app" && cat Zelvane.phf Profile.phf History.phf | cksum)" = "$used" ] ||
    fail "packaging changed the program folder's records"

# Damaged packages: a byte flipped inside the archive, and one cut short.
size=$(stat -c %s "$ROOT/ZV-Full.run")
stub=$(head -n $((start - 1)) "$ROOT/ZV-Full.run" | wc -c)
cp "$ROOT/ZV-Full.run" "$ROOT/flipped.run"
middle=$(((stub + size) / 2))
byte=$(od -An -tu1 -j "$middle" -N1 "$ROOT/ZV-Full.run" | tr -d ' ')
printf "$(printf '\\%03o' $((byte ^ 255)))" | dd of="$ROOT/flipped.run" bs=1 seek="$middle" conv=notrunc status=none
# Cut inside the archive: a package cut inside its stub is no script the shell can run to the end.
head -c "$middle" "$ROOT/ZV-Full.run" >"$ROOT/cut.run"

# BIN: a folder that stands for PATH: the tools the package runs, and the dialog tools
# named. Each dialog tool writes down how it was asked.
bins=0
tools_with() {
    local bin="$ROOT/bin-$((++bins))" t
    mkdir "$bin"
    for t in sh awk tail gzip tar mktemp chmod rm rmdir dirname basename cat stat id find; do
        ln -s "$(command -v "$t")" "$bin/$t"
    done
    for t in "$@"; do
        printf '#!/bin/sh\n{ echo "%s"; for a in "$@"; do echo "$a"; done; } >>"%s"\n' "$t" "$ROOT/dialog.log" >"$bin/$t"
        chmod 755 "$bin/$t"
    done
    BIN=$bin
}

# Starts a package as a file manager does: no terminal, standard error to a log nobody
# reads. Whatever it leaves running holds fd 9, so the pipe ends when all of it has ended.
start_without_terminal() {
    local package=$1 bin=$2
    shift 2
    rm -f "$ROOT/dialog.log" "$ROOT/installer.ran"
    { (cd "$ROOT" && env -i PATH="$bin" HOME="$HOME" TMPDIR="$TMPDIR" "$@" "$bin/sh" "$package") 9>&1 \
        </dev/null >/dev/null 2>"$ROOT/stderr"; echo "rc=$?" >"$ROOT/rc"; } 9>&1 | cat >/dev/null
    RC=$(sed -n 's/^rc=//p' "$ROOT/rc")
    SAID=$(cat "$ROOT/dialog.log" 2>/dev/null)
}

message="The package is damaged or incomplete:"
for package in flipped.run cut.run; do
    cases=(
        # dialog tools    the desktop             what shows it
        "zenity kdialog xmessage|DISPLAY=:9 XDG_CURRENT_DESKTOP=GNOME|zenity"
        "zenity kdialog|DISPLAY=:9 XDG_CURRENT_DESKTOP=KDE|kdialog"
        "zenity kdialog|WAYLAND_DISPLAY=wayland-0 XDG_CURRENT_DESKTOP=ubuntu:GNOME|zenity"
        "kdialog xmessage|DISPLAY=:9|kdialog"
        "xmessage|DISPLAY=:9 XDG_CURRENT_DESKTOP=XFCE|xmessage"
        # xmessage needs an X display; with no display at all no window can show.
        "xmessage|WAYLAND_DISPLAY=wayland-0|"
        "zenity kdialog xmessage||"
        "|DISPLAY=:9|"
    )
    for c in "${cases[@]}"; do
        IFS='|' read -r tools desktop shown <<<"$c"
        # shellcheck disable=SC2086 # the lists split at blanks on purpose
        tools_with $tools
        # shellcheck disable=SC2086
        start_without_terminal "$ROOT/$package" "$BIN" $desktop
        what="$package with [$tools] on [$desktop]"
        [ "$RC" = 1 ] || fail "$what: exit $RC"
        [ ! -e "$ROOT/installer.ran" ] || fail "$what: the installer was started"
        grep -qxF "Data Zelvane package: the package is damaged or incomplete: $ROOT/$package" "$ROOT/stderr" ||
            fail "$what: standard error: $(cat "$ROOT/stderr")"
        if [ -z "$shown" ]; then
            [ -z "$SAID" ] || fail "$what: a window where none can show: $SAID"
            continue
        fi
        [ "$(head -1 <<<"$SAID")" = "$shown" ] || fail "$what: shown by $(head -1 <<<"$SAID"), not $shown"
        [ "$(grep -c . <<<"$SAID")" -gt 1 ] && [ "$(grep -cxF "$shown" <<<"$SAID")" = 1 ] ||
            fail "$what: one window expected: $SAID"
        grep -qE -- "^(--text=)?$message\$" <<<"$SAID" && grep -qxF -- "$ROOT/$package" <<<"$SAID" ||
            fail "$what: the window says: $SAID"
        case $shown in
        zenity) grep -qx -- "--error" <<<"$SAID" && grep -qx -- "--no-markup" <<<"$SAID" ;;
        kdialog) grep -qx -- "--error" <<<"$SAID" ;;
        xmessage) grep -qx -- "-center" <<<"$SAID" ;;
        esac || fail "$what: not asked for an error window: $SAID"
    done
done

# From a terminal the message goes there alone.
tools_with zenity kdialog xmessage
rm -f "$ROOT/dialog.log"
{ (cd "$ROOT" && env -i PATH="$BIN:$(dirname "$(command -v script)")" HOME="$HOME" TMPDIR="$TMPDIR" DISPLAY=:9 \
    script -qec "$BIN/sh $ROOT/cut.run" "$ROOT/typescript") 9>&1 </dev/null >/dev/null 2>&1; echo "rc=$?" >"$ROOT/rc"; } 9>&1 |
    cat >/dev/null
[ "$(sed -n 's/^rc=//p' "$ROOT/rc")" = 1 ] || fail "from a terminal: exit $(cat "$ROOT/rc")"
grep -qF "damaged or incomplete: $ROOT/cut.run" "$ROOT/typescript" || fail "from a terminal: $(cat "$ROOT/typescript")"
[ ! -e "$ROOT/dialog.log" ] || fail "a window from a terminal: $(cat "$ROOT/dialog.log")"

# Another user who may write to the temporary folder (one without the sticky bit) swaps the
# package's folder, by its name, for a link to a folder of the user's own, for an open folder
# holding a program of theirs, or for a private folder of the user's own renamed over it: right
# after it was made, right after the stub entered it, or right after it unpacked there. The stub refuses, or runs the installer it unpacked; nothing
# of the other folder is run, written or removed. Stand-ins of mktemp, stat (the stub's first
# look at the folder it entered) and tar do the swap once their real tool has run.
decoy="$ROOT/decoy"
mkdir -m 0700 "$decoy"
printf '#!/bin/sh\necho "not the package'"'"'s" >"%s"\n' "$ROOT/other.ran" >"$decoy/setup"
chmod 755 "$decoy/setup"
echo "the user's own" >"$decoy/kept"
swap="$ROOT/swap"
cat >"$swap" <<SWAP
#!/bin/sh
# swap FOLDER: once, FOLDER goes aside and \$SWAP_WITH takes its name.
[ -e "$ROOT/swapped" ] && exit 0
: >"$ROOT/swapped"
$(command -v mv) -- "\$1" "\$1.aside"
case \$SWAP_WITH in
link) $(command -v ln) -s "$decoy" "\$1" ;;
own) $(command -v mv) -T -- "$ROOT/own" "\$1" ;;
*) $(command -v mkdir) -m "\$SWAP_WITH" "\$1" && $(command -v cp) "$decoy/setup" "\$1/setup" ;;
esac
SWAP
chmod 755 "$swap"
swapping_tools() {
    tools_with
    rm "$BIN/mktemp" "$BIN/stat" "$BIN/tar"
    printf '#!/bin/sh\nout=$(%s "$@") || exit\n[ "$SWAP_AT" = made ] && %s "$out"\necho "$out"\n' \
        "$(command -v mktemp)" "$swap" >"$BIN/mktemp"
    printf '#!/bin/sh\n[ "$SWAP_AT" = entered ] && %s "$(pwd -P)"\nexec %s "$@"\n' "$swap" "$(command -v stat)" >"$BIN/stat"
    printf '#!/bin/sh\n%s "$@" || exit\n[ "$SWAP_AT" = unpacked ] && %s "$(pwd -P)"\nexit 0\n' \
        "$(command -v tar)" "$swap" >"$BIN/tar"
    chmod 755 "$BIN/mktemp" "$BIN/stat" "$BIN/tar"
}
decoy_state() { (cd "$decoy" && stat -c '%a %s' . && ls -lA --time-style=+ && cat -- *) | cksum; }
decoy_before=$(decoy_state)
row=0
# No swap ("none"), in a shared folder open to all, and in a group's shared folder, whose
# set-group bit a folder made in it takes on.
for c in made:link made:0750 made:0705 made:own entered:link entered:0700 unpacked:link unpacked:0777 none:0777 none:2777; do
    at=${c%%:*} with=${c#*:}
    what="a swap for [$with] once the folder was $at"
    [ "$at" = none ] && what="no swap in a shared folder of mode $with"
    swapping_tools
    saved_tmp=$TMPDIR
    TMPDIR="$ROOT/shared-$((++row))"
    mkdir -m "$([ "$at" = none ] && echo "$with" || echo 0777)" "$TMPDIR"
    rm -f "$ROOT/swapped" "$ROOT/other.ran"
    rm -rf "$ROOT/own"
    mkdir -m 0700 "$ROOT/own"
    echo "the user's private file" >"$ROOT/own/mine"
    start_without_terminal "$ROOT/ZV-Full.run" "$BIN" SWAP_AT="$at" SWAP_WITH="$with"
    left=$(cd "$TMPDIR" && ls -A)
    folder=""
    for f in "$TMPDIR"/zelvane-package.*; do
        case $f in *.aside) ;; *) folder=$f ;; esac
    done
    TMPDIR=$saved_tmp
    [ ! -e "$ROOT/other.ran" ] || fail "$what: the other folder's program ran"
    [ "$(decoy_state)" = "$decoy_before" ] ||
        fail "$what: the user's other folder changed: $(ls -la "$decoy")"
    case $at:$with in
    made:* | entered:*)
        [ "$RC" = 1 ] || fail "$what: exit $RC: $(cat "$ROOT/stderr")"
        [ ! -e "$ROOT/installer.ran" ] || fail "$what: the installer ran"
        grep -q "^Data Zelvane package: the private folder was changed by someone else, or others may use it: " \
            "$ROOT/stderr" || fail "$what: standard error: $(cat "$ROOT/stderr")"
        ;;
    *)
        [ "$RC" = 0 ] || fail "$what: exit $RC: $(cat "$ROOT/stderr")"
        [ -e "$ROOT/installer.ran" ] || fail "$what: the package's installer did not run"
        ;;
    esac
    case $at:$with in
    none:*) [ -z "$left" ] || fail "$what: left behind: $left" ;;
    unpacked:link)
        [ -L "$folder" ] || fail "$what: the link in its name was removed: $left"
        [ -z "$(ls -A "$folder.aside")" ] || fail "$what: the package's own folder was not emptied: $(ls -A "$folder.aside")"
        ;;
    unpacked:*) [ "$(ls -A "$folder")" = setup ] || fail "$what: the other user's folder changed: $(ls -A "$folder")" ;;
    made:own)
        [ "$(cat "$folder/mine" 2>/dev/null)" = "the user's private file" ] && [ "$(ls -A "$folder")" = mine ] ||
            fail "$what: the user's own folder changed: $(ls -lA "$folder")"
        ;;
    esac
done

# The sound package still unpacks and starts its installer without a window.
tools_with zenity
start_without_terminal "$ROOT/ZV-Full.run" "$BIN" DISPLAY=:9
[ "$RC" = 0 ] || fail "the sound package: exit $RC: $(cat "$ROOT/stderr")"
[ -e "$ROOT/installer.ran" ] || fail "the sound package did not start its installer"
[ ! -e "$ROOT/dialog.log" ] || fail "the sound package showed a window: $(cat "$ROOT/dialog.log")"

pass
