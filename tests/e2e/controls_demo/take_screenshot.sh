#!/usr/bin/env bash
# Takes docs/controls.png: the controls demo under Xvfb and openbox, the Iterations menu opened
# by a real click, then the alert. Usage: take_screenshot.sh DEMO_BINARY OUTPUT_PNG
set -euo pipefail
demo=$1
out=$2
work=$(mktemp -d)
cleanup() {
    for pid in ${demo_pid:-} ${wm_pid:-} ${x_pid:-}; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
x_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

SDL_RENDER_DRIVER=software "$demo" --about-after 3000 >"$work/demo.out" 2>&1 &
demo_pid=$!
for _ in $(seq 100); do
    xdotool search --name '^Kestrova 0.10$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 0.5
main=$(xdotool search --name '^Kestrova 0.10$' | head -n1)
read -r x y < <(sed -n 's/^title Iterations at \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/demo.out")
xdotool mousemove --window "$main" "$x" "$y" click 1
sleep 1
# The pointer rests on an item, which shows it highlighted; then the alert comes up.
xdotool mousemove_relative 0 110
for _ in $(seq 100); do
    xdotool search --name '^Info$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
import -window root "$out"
