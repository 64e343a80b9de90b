#!/usr/bin/env bash
# Selecting, installing and uninstalling in the real window: card, SELECT ALL and
# INSTALL clicks and a Shift-click made with X tools; the bundles checked on disk,
# permissions included, and the result view on screenshots.
source "$(dirname "$0")/lib.sh"

# Centres of the hit areas at 600 x 600, relative to the client area.
declare -A at=([VST3]="159 210" [CLAP]="441 210" [LV2]="159 282" [SELECT_ALL]="519 147" [INSTALL]="546 471")

click() { # click <wid> <name>
    click_at "$1" ${at[$2]}
    sleep 0.3
}

# Waits until a path exists, or until it is gone with "!".
wait_path() { # wait_path [!] <path>
    local negate=""
    [ "$1" = "!" ] && { negate=1; shift; }
    for _ in $(seq 50); do
        if [ -e "$1" ]; then [ -z "$negate" ] && return 0; else [ -n "$negate" ] && return 0; fi
        sleep 0.1
    done
    return 1
}

# Pixels of the status line that stand out from the dark background: text shows there.
status_pixels() { # status_pixels <png>
    convert "$1" -crop 552x18+24+540 +repage -colorspace Gray -threshold 20% -format '%[fx:int(mean*w*h)]' info:
}

open_window() { # open_window <home>: sets APP_PID and WID
    APP_HOME_OVERRIDE=$1 start_app
    WID=$(window_of "$APP_PID") || { fail "window did not appear"; finish; }
    xdotool windowactivate --sync "$WID" 2>/dev/null
    client_geometry "$WID" 600x600 >/dev/null
}

close_window() {
    kill -INT "$APP_PID"
    wait_exit "$APP_PID"
}

home=$(mktemp -d "$E2E_TMP/home.XXXX")
vst3=$home/.vst3/Lumbra.vst3
lv2=$home/.lv2/Lumbra.lv2

# 1. A fresh home: select VST3 and LV2, install.
open_window "$home"
click "$WID" VST3
click "$WID" LV2
click "$WID" INSTALL
check "VST3 bundle installed" wait_path "$vst3/Contents/Resources/moduleinfo.json"
check "LV2 bundle installed" wait_path "$lv2/manifest.ttl"
check_eq "VST3 library executable" 755 "$(stat -c %a "$vst3/Contents/x86_64-linux/Lumbra.so")"
check_eq "VST3 module information readable" 644 "$(stat -c %a "$vst3/Contents/Resources/moduleinfo.json")"
check_eq "LV2 library executable" 755 "$(stat -c %a "$lv2/libLumbra.so")"
check_eq "LV2 bundle folder" 755 "$(stat -c %a "$lv2")"
check "CLAP not selected, not installed" [ ! -e "$home/.clap/Lumbra.clap" ]
check_eq "no staging left behind" "" "$(ls -A "$home/.vst3" "$home/.lv2" | grep '^\.' || true)"
sleep 0.3
screenshot "$WID" installed
check_eq "status line empty after a full install" 0 "$(status_pixels "$SHOTS/installed.png")"

# The hidden buttons take no more clicks: INSTALL again leaves the bundle as it is.
inode=$(stat -c %i "$vst3")
click "$WID" INSTALL
click "$WID" CLAP
check_eq "second INSTALL click does nothing" "$inode" "$(stat -c %i "$vst3")"
check "CLAP still not installed" [ ! -e "$home/.clap/Lumbra.clap" ]
close_window

# 2. Same home: both installed formats start selected; drop LV2, Shift-click INSTALL.
open_window "$home"
click "$WID" LV2
xdotool keydown shift
sleep 0.3
screenshot "$WID" shift-held
click "$WID" INSTALL
xdotool keyup shift
check "Shift-click uninstalled VST3" wait_path ! "$vst3"
check "LV2 kept" [ -f "$lv2/libLumbra.so" ]
check "format folder kept" [ -d "$home/.vst3" ]
screenshot "$WID" uninstalled
close_window

# 3. A format that cannot be installed: its folder's place is taken by a plain file,
#    which even root cannot write into. The others are installed; the failure shows.
home=$(mktemp -d "$E2E_TMP/home.XXXX")
echo "not a folder" >"$home/.clap"
open_window "$home"
click "$WID" SELECT_ALL
click "$WID" INSTALL
check "VST3 installed beside the failure" wait_path "$home/.vst3/Lumbra.vst3/Contents/x86_64-linux/Lumbra.so"
check "LV2 installed beside the failure" wait_path "$home/.lv2/Lumbra.lv2/libLumbra.so"
check_eq "CLAP's place untouched" "not a folder" "$(cat "$home/.clap")"
sleep 0.3
screenshot "$WID" failed
pixels=$(status_pixels "$SHOTS/failed.png")
check "status line names the failure ($pixels text pixels)" [ "$pixels" -gt 50 ]
# The pointer moving over the screen leaves the line as it is.
xdotool mousemove --window "$WID" 300 120
sleep 0.3
screenshot "$WID" failed-after-move
check_eq "failure line stays" "$pixels" "$(status_pixels "$SHOTS/failed-after-move.png")"
# A tile's help takes the line while the pointer is over it; leaving brings the failure back.
xdotool mousemove --window "$WID" 54 471
sleep 0.3
screenshot "$WID" failed-over-eula
check "EULA help replaces the line" [ "$(status_pixels "$SHOTS/failed-over-eula.png")" -ne "$pixels" ]
xdotool mousemove --window "$WID" 300 120
sleep 0.3
screenshot "$WID" failed-after-eula
check_eq "failure line back after leaving the tile" "$pixels" "$(status_pixels "$SHOTS/failed-after-eula.png")"
close_window

finish
