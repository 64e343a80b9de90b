#!/usr/bin/env bash
# usage: run-in-x.sh <test-script> <program>
# Runs one end-to-end test script in a private X server with a window manager, so
# that several tests can run side by side. The script gets the program's path.
set -u
script=$1
program=$2

workdir=$(mktemp -d "${TMPDIR:-/tmp}/ov_x.XXXXXX")
trap 'kill $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$workdir"' EXIT

# Display numbers from 10 up, so that no test lands on :0, the display the framework
# falls back to when DISPLAY is unset. Tests start side by side, so a display only
# counts as ours once its lock file names our own server.
xvfb=""
for n in $(seq 10 99); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp 2>"$workdir/xvfb.log" &
    xvfb=$!
    owner=""
    for _ in $(seq 200); do
        kill -0 $xvfb 2>/dev/null || break
        owner=$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)
        [ "$owner" = "$xvfb" ] && [ -S "/tmp/.X11-unix/X$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1 && break
        sleep 0.05
    done
    if [ "$owner" = "$xvfb" ] && kill -0 $xvfb 2>/dev/null; then
        display=$n
        break
    fi
    kill $xvfb 2>/dev/null
    xvfb=""
done
if [ -z "$xvfb" ]; then
    echo "Xvfb did not start"; cat "$workdir/xvfb.log"; exit 1
fi
export DISPLAY=":$display"

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

bash "$script" "$program"
