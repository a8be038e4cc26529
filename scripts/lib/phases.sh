# shellcheck shell=bash
# Phases of a test run, timed, so that every log shows where its time went. Sourced by
# scripts/test; times are seconds since the script started.
#
#   phase NAME                  ends the foreground phase running so far and starts NAME
#   phase_end                   ends the foreground phase
#   phase_beside NAME CMD...    starts CMD as phase NAME beside the foreground; its output is
#                               kept in a log and printed whole when it is waited for
#   phase_wait NAME             waits for that phase, prints its output and returns its status
#   phases_wait_all             so for every phase beside, in the order they started; 1 when
#                               one of them failed
#   phases_stop                 ends the phases beside the foreground that still run
#   phases_summary              every phase's start, end and length (the EXIT trap calls it)
#
# A phase beside the foreground writes its own times to a file of its own, so that the summary
# knows them even when the script stops on a failure first.

phases_t0=$(date +%s)
phases_dir=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-phases-XXXXXX")
phases_current=""
phases_pids=()
phases_seq=0

phases_now() { echo $(($(date +%s) - phases_t0)); }

# SEQ NAME START END [STATUS]: one line of the summary; SEQ keeps the order the phases started in.
phases_record() {
    printf '%s\t%s\t%s\t%s\n' "$2" "$3" "$4" "${5:-}" >"$phases_dir/$(printf '%03d' "$1").phase"
}

phase_end() {
    [ -n "$phases_current" ] || return 0
    local end
    end=$(phases_now)
    echo "== $phases_current: $((end - phases_start)) s"
    phases_record "$phases_current_seq" "$phases_current" "$phases_start" "$end"
    phases_current=""
}

phase() {
    phase_end
    phases_current=$1
    phases_seq=$((phases_seq + 1))
    phases_current_seq=$phases_seq
    phases_start=$(phases_now)
    echo "== $1 (at $phases_start s)"
}

phase_beside() {
    local name=$1 start log seq
    shift
    start=$(phases_now)
    phases_seq=$((phases_seq + 1))
    seq=$phases_seq
    log="$phases_dir/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_').log"
    echo "== $name beside the rest (at $start s; its output follows when it ends)"
    (
        # A session of its own, so that phases_stop ends the command with all it started.
        setsid "$@" </dev/null >"$log" 2>&1 &
        echo $! >"$log.group"
        touch "$log.started"
        rc=0
        wait $! || rc=$?
        rm -f "$log.group"
        phases_record "$seq" "$name" "$start" "$(phases_now)" "$([ $rc -eq 0 ] || echo "failed with $rc")"
        exit $rc
    ) &
    phases_pids+=("$name=$!")
    # Its group is known before the foreground goes on, so that phases_stop can end it.
    while [ ! -e "$log.started" ]; do sleep 0.05; done
}

phases_wait_all() {
    local entry status=0
    for entry in "${phases_pids[@]}"; do
        phase_wait "${entry%=*}" || status=1
    done
    return $status
}

# Ends every phase beside the foreground that still runs (the script stops on a failure).
phases_stop() {
    local group
    for group in "$phases_dir"/*.group; do
        [ -e "$group" ] || continue
        kill -TERM -- "-$(cat "$group")" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}

phase_wait() {
    local name=$1 entry pid="" rc=0 log
    for entry in "${phases_pids[@]}"; do
        [ "${entry%=*}" = "$name" ] && pid=${entry##*=}
    done
    [ -n "$pid" ] || { echo "phase_wait: no phase $name beside the rest" >&2; return 2; }
    wait "$pid" || rc=$?
    log="$phases_dir/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_').log"
    echo "== $name, beside the rest, $([ $rc -eq 0 ] && echo "done" || echo "FAILED") at $(phases_now) s:"
    cat "$log"
    return $rc
}

phases_summary() {
    phase_end
    echo "== Phases (seconds from the start; a phase beside others overlaps them):"
    local f name start end note
    for f in "$phases_dir"/*.phase; do
        [ -e "$f" ] || continue
        IFS=$'\t' read -r name start end note <"$f"
        printf '   %-34s %5s s  (%4s .. %4s)%s\n' "$name" "$((end - start))" "$start" "$end" "${note:+  $note}"
    done
    printf '   %-34s %5s s\n' "total" "$(phases_now)"
    rm -rf "$phases_dir"
}
