#!/usr/bin/env bash
# Closing the window just after an install that replaced a large old bundle, on a slow
# disk: the old copy is still being deleted, yet the window leaves the screen at once;
# the process ends on its own once the deletion is done, with status 0, and leaves
# nothing hidden behind.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pixels.sh"

highlight1=86CF7A

# An old VST3 bundle of 30,000 small files in 200 folders, which starts selected.
home=$(mktemp -d "$E2E_TMP/home.XXXX")
old=$home/.vst3/Lumbra.vst3
for d in $(seq 200); do
    mkdir -p "$old/Contents/many/$d"
    (cd "$old/Contents/many/$d" && touch $(seq -f 'file%g' 150))
done
check_eq "the old bundle holds 30,000 files" 30000 "$(find "$old" -type f | wc -l)"

# A disk as slow as a busy machine's: every unlink stops the program for a tracer, so
# deleting the old copy takes seconds. strace ends with the program's own exit status.
HOME=$home strace -f -qq -o /dev/null -e trace=unlinkat "$PROGRAM" \
    >"$E2E_TMP/close.out" 2>&1 &
tracer=$!
APP_PIDS+=("$tracer")
for _ in $(seq 100); do
    APP_PID=$(pgrep -P "$tracer" | head -n1)
    [ -n "$APP_PID" ] && break
    sleep 0.05
done
APP_PIDS+=("$APP_PID")
wid=$(window_of "$APP_PID") || { fail "window did not appear"; finish; }
settle_window "$wid"
click_at "$wid" 546 471
check_pixel "SUCCESS! shows" "$wid" 300 270 $highlight1

start=$(date +%s%N)
wmctrl -i -c "$wid"
gone=""
for _ in $(seq 500); do
    xwininfo -id "$wid" >/dev/null 2>&1 || { gone=$((($(date +%s%N) - start) / 1000000)); break; }
    sleep 0.01
done
still_running=no
kill -0 "$tracer" 2>/dev/null && still_running=yes
echo "the window left the screen after ${gone:-more than 5000} ms; the process was still deleting: $still_running"
check "the window leaves the screen within a second of the close request" [ "${gone:-99999}" -le 1000 ]

wait_exit "$tracer" 120
echo "the process ended $((($(date +%s%N) - start) / 1000000)) ms after the close request"
check_eq "the process ends on its own, with status 0" 0 "$EXIT_STATUS"
check_eq "nothing hidden left beside the bundle" "" "$(ls -A "$home/.vst3" | grep '^\.' || true)"
check "the new bundle is in place" [ -f "$old/Contents/x86_64-linux/Lumbra.so" ]
check "nothing of the old bundle is left in it" [ ! -e "$old/Contents/many" ]

finish
