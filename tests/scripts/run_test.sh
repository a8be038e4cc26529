#!/usr/bin/env bash
# scripts/run in checkouts of its own, with stand-ins for the set-up, the build and the
# program (which says where it was started and with what): where the program is started
# from, inside the checkout or, in temporary space, from a folder of the checkout's own that
# keeps what the program wrote across rebuilds; the folders it refuses.
#
#   run_test.sh SOURCE_DIR PROGRAM_FOLDER_TOOL
set -u
source_dir=$1 folder_tool=$2
. "$(dirname "$0")/script_test_lib.sh"

script_test_root run

# A checkout at $1 with this source's scripts/run; scripts/setup and scripts/build do nothing
# and the Release build is already there: a program that prints $0 (its own path), its
# arguments and its version, the build's pictures and help, and the real program-folder tool.
make_checkout() {
    local c=$1
    mkdir -p "$c/scripts/lib" "$c/build/release/app/Help" "$c/build/release/tools"
    cp "$source_dir/scripts/run" "$c/scripts/run"
    cp "$source_dir/scripts/lib/temp_space.sh" "$c/scripts/lib/"
    for s in setup build; do printf '#!/bin/sh\nexit 0\n' >"$c/scripts/$s"; done
    chmod 755 "$c/scripts/"*
    build_program "$c" 1
    for f in quenor.jpg zelvane.png zelvane-16.png zelvane-256.png; do echo "picture $f" >"$c/build/release/app/$f"; done
    echo "<html>help 1" >"$c/build/release/app/Help/contents.htm"
    ln -s "$folder_tool" "$c/build/release/tools/zelvane_program_folder"
}

# Version $2 of the program, as a rebuild leaves it.
build_program() {
    printf '#!/bin/sh\necho "started=$0"\necho "args=$*"\necho "version=%s"\n' "$2" >"$1/build/release/app/zelvane"
    chmod 755 "$1/build/release/app/zelvane"
}

# Runs the checkout's scripts/run from the folder $1 (the checkout or a link to it) with the
# arguments after it; OUT holds what it printed, RC its exit code.
run_from() {
    local where=$1
    shift
    OUT=$( (cd "$where" && ./scripts/run "$@") 2>&1)
    RC=$?
}

started() { sed -n 's/^started=//p' <<<"$OUT"; }

# The folder below the data home that scripts/run keeps for the checkout at $2.
own_folder() {
    local real
    real=$(cd "$2" && pwd -P)
    echo "$1/zelvane-run/$(basename "$real")-$(printf '%s' "$real" | sha256sum | cut -c1-12)"
}

export HOME="$ROOT/home"
mkdir -p "$HOME" "$ROOT/scratch"
export TMPDIR="$ROOT/scratch"
unset XDG_DATA_HOME ZELVANE_RUN_FOLDER

# Outside temporary space the build's own program folder is started, as it always was,
# and nothing is made elsewhere.
make_checkout "$HOME/src/zelvane"
run_from "$HOME/src/zelvane" --one "two words"
[ "$RC" = 0 ] || fail "a checkout in the home folder: exit $RC: $OUT"
[ "$(started)" = "$HOME/src/zelvane/build/release/app/zelvane" ] || fail "started $(started)"
grep -qx "args=--one two words" <<<"$OUT" || fail "arguments: $OUT"
! grep -q "^run:" <<<"$OUT" || fail "a word about the folder where none is due: $OUT"
[ ! -e "$HOME/.local/share/zelvane-run" ] || fail "a folder was made below the data home"

# In temporary space, however it is reached: the checkout's own folder below the data home.
make_checkout "$ROOT/Temp/zelvane"
make_checkout "$ROOT/scratch/zelvane"
make_checkout "$ROOT/work/temp/src/zelvane"
ln -s "$ROOT/work/temp/src/zelvane" "$HOME/linked"
cases=(
    # from where              the checkout              data home
    "$ROOT/Temp/zelvane|$ROOT/Temp/zelvane|"
    "$ROOT/scratch/zelvane|$ROOT/scratch/zelvane|$ROOT/data"
    "$HOME/linked|$ROOT/work/temp/src/zelvane|"
)
for c in "${cases[@]}"; do
    IFS='|' read -r from checkout data <<<"$c"
    if [ -n "$data" ]; then export XDG_DATA_HOME=$data; else unset XDG_DATA_HOME; fi
    folder=$(own_folder "${data:-$HOME/.local/share}" "$checkout")
    run_from "$from" --file "a b.zve"
    [ "$RC" = 0 ] || fail "$from: exit $RC: $OUT"
    [ "$(started)" = "$folder/zelvane" ] || fail "$from: started $(started), not from $folder"
    grep -qx "args=--file a b.zve" <<<"$OUT" || fail "$from: arguments: $OUT"
    said=$(grep "^run:" <<<"$OUT")
    [ "$said" = "run: the checkout lies in temporary space; Zelvane's settings, profile, history and keys are kept in $folder" ] ||
        fail "$from: said: $said"
    [ "$(stat -c %a "$folder")" = 700 ] || fail "$from: $folder is not the user's alone"
    for f in Zelvane.phf Profile.phf History.phf Ntru.bkey Ntru.vkey quenor.jpg zelvane.png zelvane-16.png \
        zelvane-256.png Help/contents.htm; do
        [ -f "$folder/$f" ] || fail "$from: $folder lacks $f"
    done
    [ -z "$(find "$folder" -name '.*.new*')" ] || fail "$from: work files left: $(ls -A "$folder")"
done
unset XDG_DATA_HOME

# What the program wrote stays across rebuilds; the program and its help are the build's.
checkout="$ROOT/Temp/zelvane"
folder=$(own_folder "$HOME/.local/share" "$checkout")
echo "the user's settings" >"$folder/Zelvane.phf"
echo "a log of the user's" >"$folder/Debug.txt"
keys=$(cat "$folder/Ntru.bkey" "$folder/Ntru.vkey" | cksum)
build_program "$checkout" 2
echo "<html>help 2" >"$checkout/build/release/app/Help/contents.htm"
run_from "$checkout"
[ "$RC" = 0 ] || fail "after a rebuild: exit $RC: $OUT"
grep -qx "version=2" <<<"$OUT" || fail "the rebuilt program was not started: $OUT"
[ "$(cat "$folder/Zelvane.phf")" = "the user's settings" ] || fail "the settings were replaced"
[ "$(cat "$folder/Debug.txt")" = "a log of the user's" ] || fail "Debug.txt was replaced"
[ "$(cat "$folder/Ntru.bkey" "$folder/Ntru.vkey" | cksum)" = "$keys" ] || fail "the key pair was replaced"
[ "$(cat "$folder/Help/contents.htm")" = "<html>help 2" ] || fail "the help pages are not the build's"

# Two checkouts of one name have a folder each.
other=$(own_folder "$HOME/.local/share" "$ROOT/work/temp/src/zelvane")
[ "$other" != "$folder" ] || fail "two checkouts share $folder"

# ZELVANE_RUN_FOLDER names the folder; one in temporary space, or a data home there, is
# refused before anything is started or made.
ZELVANE_RUN_FOLDER="$ROOT/mine" run_from "$checkout"
[ "$RC" = 0 ] || fail "ZELVANE_RUN_FOLDER: exit $RC: $OUT"
[ "$(started)" = "$ROOT/mine/zelvane" ] || fail "with ZELVANE_RUN_FOLDER started $(started)"
for refused in "ZELVANE_RUN_FOLDER=$ROOT/scratch/mine" "ZELVANE_RUN_FOLDER=$ROOT/work/TEMP/mine" \
    "XDG_DATA_HOME=$ROOT/scratch/data"; do
    OUT=$( (cd "$checkout" && env "$refused" ./scripts/run) 2>&1)
    RC=$?
    [ "$RC" = 2 ] || fail "$refused: exit $RC: $OUT"
    [ -z "$(started)" ] || fail "$refused: the program was started: $OUT"
    grep -q "set ZELVANE_RUN_FOLDER to an ordinary folder" <<<"$OUT" || fail "$refused: no way out: $OUT"
done
[ ! -e "$ROOT/scratch/mine" ] && [ ! -e "$ROOT/work/TEMP/mine" ] && [ ! -e "$ROOT/scratch/data" ] ||
    fail "a refused folder was made"

# A link in the folder's place is not followed.
mkdir -p "$ROOT/elsewhere"
ln -s "$ROOT/elsewhere" "$ROOT/linked-folder"
ZELVANE_RUN_FOLDER="$ROOT/linked-folder" run_from "$checkout"
[ "$RC" = 2 ] || fail "a link as the folder: exit $RC: $OUT"
[ -z "$(ls -A "$ROOT/elsewhere")" ] || fail "files were put where the link points"

pass
