# Sourced by the scripts that take the docs' screenshots: an X server of their own (Xvfb) with
# openbox, and a wait for a window by its title. Needs Xvfb, openbox and xdotool.

# Starts Xvfb and openbox, their logs and the display's number kept in folder $1; sets DISPLAY.
start_x_session() {
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    x_pid=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$1/display")"
    openbox >"$1/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 1
}

# Ends the processes named by their ids, then openbox and Xvfb.
stop_x_session() {
    for pid in "$@" ${wm_pid:-} ${x_pid:-}; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}

# Prints the id of a window titled exactly $1, waiting up to 10 s for one.
window_named() {
    for _ in $(seq 100); do
        xdotool search --name "^$1\$" 2>/dev/null | head -n1 | grep . && return 0
        sleep 0.1
    done
    echo "no window named $1" >&2
    return 1
}
