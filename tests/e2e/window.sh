#!/usr/bin/env bash
# The main window as a user meets it: title, class, size, position, resizing,
# several instances, and the ways to close it.
source "$(dirname "$0")/lib.sh"

start_app --some-argument another
first=$APP_PID
wid=$(window_of "$first") || { fail "window did not appear"; finish; }

check_eq "title" 'WM_NAME(UTF8_STRING) = "ov_installer"' "$(xprop -id "$wid" WM_NAME)"
check_eq "icon title" 'WM_ICON_NAME(UTF8_STRING) = "ov_installer"' "$(xprop -id "$wid" WM_ICON_NAME)"
check_eq "class hint" 'WM_CLASS(STRING) = "ov_installer", "ov_installer"' "$(xprop -id "$wid" WM_CLASS)"

read -r x y w h <<<"$(client_geometry "$wid" 600x600)"
check_eq "client area" "600x600" "${w}x${h}"
# The window manager's frame (a pixel or two at the sides) may shift it slightly.
check "centred horizontally ($x)" [ "$x" -ge $(((1280 - 600) / 2 - 2)) -a "$x" -le $(((1280 - 600) / 2 + 2)) ]
# The window manager's title bar sits above the client area: allow for it.
check "centred vertically ($y)" [ "$y" -ge $(((1024 - 600) / 2 - 40)) -a "$y" -le $(((1024 - 600) / 2 + 40)) ]
check "native frame from the window manager" xprop -id "$wid" _NET_FRAME_EXTENTS
screenshot "$wid" window-600x600

# Any shape is accepted unchanged.
for size in "1000 400" "400 1000" "128 128"; do
    set -- $size
    xdotool windowsize "$wid" "$1" "$2"
    read -r _ _ w h <<<"$(client_geometry "$wid" "$1x$2")"
    check_eq "resized to $1x$2" "$1x$2" "${w}x${h}"
    screenshot "$wid" "window-$1x$2"
done

# Maximised through the window manager, the screen gets the whole window.
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
for _ in $(seq 50); do
    read -r _ _ w h <<<"$(client_geometry_now "$wid")"
    [ "$w" -ge 1270 ] && break
    sleep 0.2
done
check "maximised fills the display (${w}x${h})" [ "$w" -ge 1270 -a "$h" -ge 990 ]
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz

# A second instance gets its own window and leaves the first alone.
start_app
second=$APP_PID
wid2=$(window_of "$second") || fail "second window did not appear"
check "two separate windows" [ -n "${wid2:-}" -a "${wid2:-}" != "$wid" ]

# Window-manager close request: orderly end with status 0.
wmctrl -i -c "$wid2"
wait_exit "$second" 30
check_eq "close request ends the second instance with 0" 0 "$EXIT_STATUS"
check "first instance still running" kill -0 "$first"

# Interrupt signal: the same orderly end.
kill -INT "$first"
wait_exit "$first" 30
check_eq "SIGINT ends with 0" 0 "$EXIT_STATUS"

finish
