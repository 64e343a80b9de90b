#!/usr/bin/env bash
# usage: run-in-x.sh <test-script> <program>
# Runs one end-to-end test script in a private X server with a window manager, so
# that several tests can run side by side. The script gets the program's path.
set -u
script=$1
program=$2

workdir=$(mktemp -d "${TMPDIR:-/tmp}/ov_x.XXXXXX")
trap 'kill $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$workdir"' EXIT

# Let the server choose a free display number and report it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$workdir/display" ] && break
    sleep 0.05
done
if [ ! -s "$workdir/display" ]; then
    echo "Xvfb did not start"; cat "$workdir/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n1 "$workdir/display")"

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

bash "$script" "$program"
