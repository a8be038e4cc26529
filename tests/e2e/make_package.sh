#!/usr/bin/env bash
# The installer's package for the end-to-end runs, made once per test run:
#
#   make_package.sh SOURCE_DIR BUILD_DIR OUT_DIR
#
# OUT_DIR/ZV-Full.run and the folder it was staged from, OUT_DIR/stage; the runs copy both
# into their own work folders.
set -u
source_dir=$1 build_dir=$2 out=$3
rm -rf "$out"
mkdir -p "$out" || exit 1
"$source_dir/scripts/package" --build "$build_dir" --stage "$out/stage" --out "$out/ZV-Full.run" ||
    { echo "the package was not made" >&2; exit 1; }
[ -x "$out/ZV-Full.run" ] || { echo "no package at $out/ZV-Full.run" >&2; exit 1; }
echo "package made: $out/ZV-Full.run"
