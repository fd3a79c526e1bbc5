#!/usr/bin/env bash
# What kestrova costs while it sits idle with its image finished: the processor time of the whole
# program and the wake-ups of each of its threads, read from /proc over a quiet stretch.
#
#   bench/idle.sh [KESTROVA] [SECONDS]
#
# KESTROVA defaults to build/release/app/kestrova, SECONDS to 30. The program runs on its own
# Xvfb display, with nothing touching it; the display thread is the main thread.
set -euo pipefail

program=${1:-build/release/app/kestrova}
seconds=${2:-30}
settle=5  # the start-up image is finished well within this

[ -x "$program" ] || { echo "error: no program at $program" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "error: Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d)
xvfb=
kestrova=
cleanup() {
    if [ -n "$kestrova" ]; then kill "$kestrova" 2>/dev/null || true; wait "$kestrova" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "error: Xvfb did not start" >&2; exit 1; }

DISPLAY=:$(cat "$work/display") "$program" &
kestrova=$!
sleep "$settle"
kill -0 "$kestrova" 2>/dev/null || { echo "error: kestrova ended" >&2; exit 1; }

# Time on a processor of all the program's threads, in nanoseconds (finer than its clock ticks).
process_ns() { cat /proc/"$kestrova"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
# One line per thread: its id, its voluntary context switches, its name.
thread_switches() {
    local task
    for task in /proc/"$kestrova"/task/*; do
        echo "${task##*/} $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")" \
            "$(tr ' ' _ <"$task/comm")"
    done
}

ns_before=$(process_ns)
thread_switches >"$work/before"
start=$(date +%s.%N)
sleep "$seconds"
ns_after=$(process_ns)
thread_switches >"$work/after"
elapsed=$(echo "$(date +%s.%N) - $start" | bc -l)

printf 'idle for %.1f s: %.1f ms on a processor, %.3f %% of one core\n' "$elapsed" \
    "$(echo "($ns_after - $ns_before) / 1000000" | bc -l)" \
    "$(echo "100 * ($ns_after - $ns_before) / 1000000000 / $elapsed" | bc -l)"
echo "wake-ups per second (voluntary context switches), by thread:"
join <(sort "$work/before") <(sort "$work/after") |
    awk -v pid="$kestrova" -v t="$elapsed" '{
        role = $1 == pid ? " (display thread)" : ""
        printf "  %-16s %8.1f%s\n", $3, ($4 - $2) / t, role
    }'
