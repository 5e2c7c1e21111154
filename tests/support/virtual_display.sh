# Sourced by test scripts.
#   make_display_work
# Makes a work folder, `work`, removed when the script exits, after the display
# (if started) has been stopped.
make_display_work() {
    work=$(mktemp -d)
    xvfb=""
    trap remove_display_work EXIT
}
remove_display_work() {
    [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}

# Starts Xvfb on a display of its own, which Xvfb
# picks and tells through -displayfd, and points Qt's xcb platform at it.
#   start_virtual_display WORK_DIR SCREEN_SIZE   (e.g. 1024x768x24)
# Sets `xvfb` to its PID (the caller's cleanup kills it) and exports DISPLAY,
# XDG_RUNTIME_DIR (a private folder in WORK_DIR) and QT_QPA_PLATFORM.
start_virtual_display() {
    local work=$1 size=$2
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    # Generous: a loaded two-core machine can take seconds to bring it up.
    for _ in $(seq 300); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; return 1; }
    mkdir -m 700 "$work/runtime"
    export DISPLAY=":$(cat "$work/display")"
    export XDG_RUNTIME_DIR="$work/runtime"
    export QT_QPA_PLATFORM=xcb
}
