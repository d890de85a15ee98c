#!/usr/bin/env bash
# Runs one test program on an Xvfb display of its own (RECORD and XTEST on, no TCP),
# so that GUI tests never depend on the caller's display and can run in parallel.
set -u
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
exec xvfb-run -a -n $((100 + RANDOM % 4000)) \
  -s "-screen 0 1600x1200x24 -nolisten tcp +extension RECORD +extension XTEST" "$@"
