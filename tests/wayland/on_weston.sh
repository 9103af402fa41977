#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command on a headless Wayland compositor of its own: weston's
# headless backend with its software renderer, a 1600 x 1000 output, no
# panel, a seat (test_seat.c) and its debug protocols (screenshots). The
# command sees WAYLAND_DISPLAY, QT_QPA_PLATFORM=wayland and
# ROLLBILD_TEST_PLATFORM=wayland (the window tests' own switch).
#
# Usage: on_weston.sh SEAT_MODULE QT_WAYLAND_PLUGIN COMMAND [ARGUMENT...]
# Exits with 77 (skipped), saying why, where something it needs is missing;
# otherwise with the command's status.
set -u
seat=$1 plugin=$2
shift 2

skip() { echo "skipped: $*"; exit 77; }
command -v weston > /dev/null || skip "weston is not installed (Debian package weston)"
[ -f "$plugin" ] || skip "Qt's Wayland platform is not installed (Debian package qt6-wayland)"
[ -f "$seat" ] || skip "the test seat was not built (Debian package libweston-10-dev)"

runtime=$(mktemp -d) || exit 1
chmod 700 "$runtime"
cat > "$runtime/weston.ini" << 'INI'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
INI
socket=rollbild-test
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --width=1600 --height=1000 \
    --socket=$socket --config="$runtime/weston.ini" --modules="$seat" --debug --log="$runtime/weston.log" &
weston_pid=$!
stop_weston() {
    kill "$weston_pid" 2> /dev/null
    wait "$weston_pid" 2> /dev/null
    rm -rf "$runtime"
}
trap stop_weston EXIT

for _ in $(seq 300); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2> /dev/null || { cat "$runtime/weston.log"; echo "weston ended at once"; exit 1; }
    sleep 0.1
done
[ -S "$runtime/$socket" ] || { cat "$runtime/weston.log"; echo "weston never opened its socket"; exit 1; }

# Under LeakSanitizer, what Qt's Wayland platform keeps until exit is added
# to the suppressions in use.
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
    cat "${BASH_REMATCH[1]}" "$(dirname "$0")/../sanitize/lsan-wayland.supp" > "$runtime/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[1]}/suppressions=$runtime/lsan.supp}
fi

XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland ROLLBILD_TEST_PLATFORM=wayland "$@"
