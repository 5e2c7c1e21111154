#!/usr/bin/env bash
# Starts PROGRAM on a virtual X display of its own with a private D-Bus
# session and the accessibility bus, runs CHECKER against it and cleans up.
#   run_with_accessibility_bus.sh PROGRAM CHECKER
set -euo pipefail
program=$1
checker=$2
python=${PYTHON:-/usr/bin/python3}  # the system's, which has the AT-SPI bindings

for tool in Xvfb dbus-run-session "$python"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (bash tools/dev.sh installs it)" >&2; exit 1; }
done

source "$(dirname "$0")/../support/virtual_display.sh"
make_display_work
start_virtual_display "$work" 1024x768x24
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0
export PROGRAM_UNDER_TEST=$program CHECKER=$checker PYTHON=$python

# The session bus ends with the inner shell, and the accessibility bus with it.
dbus-run-session -- bash -c '
    "$PROGRAM_UNDER_TEST" &
    app=$!
    status=0
    "$PYTHON" "$CHECKER" "$(basename "$PROGRAM_UNDER_TEST")" || status=$?
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    exit $status
' 2> >(grep -v -e "Failed to set fd limit" -e "XDG_RUNTIME_DIR" >&2)
