# shellcheck shell=bash
# Sourced by the scripts that need to know where the program keeps its settings read-only.
#
# in_temp_space FOLDER: whether FOLDER lies in temporary space as the program sees it
# (foundation/files/temp_space.cpp): below $TMPDIR, below /tmp, or below a folder named
# "temp" in any letter case. Give it a physical path (pwd -P): the program sees its own.
in_temp_space() {
    local folder=$1 tmp=${TMPDIR:-}
    [ -n "$tmp" ] && [ "${tmp#/}" != "$tmp" ] && [ -d "$tmp" ] || tmp=/tmp
    tmp=${tmp%/}
    case $folder/ in "$tmp"/* | /tmp/*) return 0 ;; esac
    local part parts
    IFS=/ read -ra parts <<<"$folder"
    for part in "${parts[@]}"; do
        [ "${part,,}" = temp ] && return 0
    done
    return 1
}
