#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Makes the README's picture from the real program: Rollbild on a virtual
# X display (Xvfb) with openbox, its window maximised with its first curve,
# taken once the picture has stopped changing.
#
# Usage: tools/screenshot.sh PROGRAM OUTPUT.png [WIDTHxHEIGHT]
set -eu
program=$1 output=$2 screen=${3:-1600x1000}
for tool in Xvfb openbox import xwininfo; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (make screenshot installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and names it on the descriptor given.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -dpi 96 -nolisten tcp 2> /dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
HOME=$work openbox --sm-disable > /dev/null 2>&1 &
pids+=($!)
sleep 1
# A home of its own: the program keeps nothing there anyway.
HOME=$work QT_QPA_PLATFORM=xcb "$program" > /dev/null 2>&1 &
pids+=($!)

# The first picture, once two shots a moment apart are alike.
for _ in $(seq 60); do
    sleep 0.5
    xwininfo -name Rollbild > /dev/null 2>&1 || continue
    import -window root "$work/now.png"
    if [ -f "$work/last.png" ] && cmp -s "$work/now.png" "$work/last.png"; then
        cp "$work/now.png" "$output"
        echo "$output: Rollbild at $screen"
        exit 0
    fi
    mv "$work/now.png" "$work/last.png"
done
echo "the first picture never settled"
exit 1
