#!/usr/bin/env bash
# Starts the program on a virtual X display, waits until its window is up and
# saves a picture of the screen.
#   tools/screenshot.sh [program] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/default/ui/grouping}
output=${2:-screenshot.png}
display=${SCREENSHOT_DISPLAY:-:97}

command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
command -v import >/dev/null || { echo "import is missing (apt-get install imagemagick)" >&2; exit 1; }
[[ -x $program ]] || { echo "no program at $program: build first" >&2; exit 1; }

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
app=""
cleanup() {
    [[ -n $app ]] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

export DISPLAY=$display
socket=/tmp/.X11-unix/X${display#:}
for _ in $(seq 100); do [[ -S $socket ]] && break; sleep 0.05; done

QT_QPA_PLATFORM=xcb "$program" &
app=$!
# The window is up once the screen shows more than the empty background.
for _ in $(seq 100); do
    sleep 0.1
    colours=$(import -window root -format '%k' info: 2>/dev/null || echo 1)
    if [[ $colours -gt 2 ]]; then break; fi
done
sleep 0.5
import -window root "$output"
echo "saved $output"
