# What the tests of the checkout's scripts share. Source it; then:
#   script_test_root NAME  ROOT: a new folder of the test's own (its physical path) below
#                          $ZELVANE_TEST_ROOT, else ${XDG_CACHE_HOME:-$HOME/.cache}/zelvane-tests
#   fail TEXT / pass       the verdict; pass removes ROOT, a failure keeps it and says where
set -u
ROOT=""

fail() {
    echo "FAIL: $*" >&2
    [ -n "$ROOT" ] && echo "work folder kept for a look: $ROOT" >&2
    exit 1
}

pass() {
    [ -n "$ROOT" ] && { chmod -R u+w "$ROOT" 2>/dev/null; rm -rf -- "$ROOT"; }
    echo "PASS"
    exit 0
}

# The scripts treat temporary space as the program does; a work folder there would change
# what they do, so a root there fails with the way out.
script_test_root() {
    local base=${ZELVANE_TEST_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvane-tests} try
    . "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/temp_space.sh"
    mkdir -p -- "$base" || fail "cannot make the test work folder $base"
    base=$(cd "$base" && pwd -P)
    in_temp_space "$base" && fail "the test work folder $base lies in temporary space: set ZELVANE_TEST_ROOT to a folder outside it"
    # Drawn again in the rare case that the random part spells "temp".
    for ((try = 0; try < 20; try++)); do
        ROOT=$(mktemp -d -- "$base/scripts-$1.XXXXXXXX") || fail "cannot make a work folder below $base"
        case ${ROOT#"$base"} in *[Tt][Ee][Mm][Pp]*) rmdir -- "$ROOT"; ROOT="" ;; *) break ;; esac
    done
    [ -n "$ROOT" ] || fail "cannot make a work folder below $base"
}
