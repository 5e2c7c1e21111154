#!/usr/bin/env bash
# Runs PROGRAM [ARGS...] on an X display of its own with no window manager
# (Xvfb alone, Qt's xcb platform): nothing there hands the keyboard to a new
# window, so a program that waits for it without asking hangs or fails here.
#   run_on_bare_xvfb.sh PROGRAM [ARGS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "missing: Xvfb (bash tools/dev.sh installs it)" >&2; exit 1; }

source "$(dirname "$0")/../support/virtual_display.sh"
make_display_work
start_virtual_display "$work" 1280x1024x24
"$@"
