#!/usr/bin/env bash
# Hover help in the real window: the pointer, moved with X tools, brings each button's
# help into the status line. The line is read by comparing its region of a screenshot
# with the line rendered, without a window, from the expected text by ov_status_render
# (same screen code, same font, same bounds).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pixels.sh"
RENDER=${OV_STATUS_RENDER:?set OV_STATUS_RENDER to the ov_status_render tool}

texts=(
    "1.2.0"
    ""
    "Click to read End-User License Agreement"
    "Click to open product manual in your web browser"
    "Click to open product page on the Orvane website"
    "Email and Discord support"
    "Click to view release notes"
    "Click to install selected. Shift-click to uninstall selected"
    "Select to install VST3"
    "Select to update CLAP to 1.0.0"
    "Select to install LV2"
    "Select to update LV2 to 1.0.0"
)
mkdir -p "$E2E_TMP/render-home"
read -r sx sy sw sh <<<"$(HOME=$E2E_TMP/render-home "$RENDER" 600 600 "$E2E_TMP/expected-" "${texts[@]}")"
[ -n "${sh:-}" ] || { fail "status line could not be rendered"; finish; }

# The status line shows texts[i]: its region of the window matches the rendering.
status_is() { # status_is <index>
    local difference=""
    for _ in $(seq 20); do
        xwd -silent -id "$wid" | convert xwd:- -crop "${sw}x${sh}+${sx}+${sy}" +repage -alpha off "$E2E_TMP/status.png" 2>/dev/null
        difference=$(compare -metric AE "$E2E_TMP/status.png" -alpha off "$E2E_TMP/expected-$1.png" null: 2>&1)
        [ "$difference" = 0 ] && return 0
        sleep 0.2
    done
    cp "$E2E_TMP/status.png" "$SHOTS/status-mismatch-$1.png"
    echo "  status line differs from \"${texts[$1]}\" in $difference pixels"
    return 1
}

# Centres of the buttons in a 600 by 600 window, and a spot over no button.
declare -A at=(
    [EULA]="54 471" [MANUAL]="123 471" [WEBSITE]="192 471" [SUPPORT]="261 471" [CHANGES]="330 471"
    [INSTALL]="546 471" [SELECT_ALL]="519 147" [VST3]="159 210" [CLAP]="441 210" [LV2]="159 282"
    [nothing]="300 380"
)
move_to() { point_at "$wid" ${at[$1]}; }

# The CLAP bundle is there from the start, VST3 and LV2 are not.
APP_HOME_OVERRIDE=$E2E_TMP/home
mkdir -p "$APP_HOME_OVERRIDE/.clap"
touch "$APP_HOME_OVERRIDE/.clap/Lumbra.clap"
xdotool mousemove 0 0 # off the window, which opens centred under the pointer's start
start_app
wid=$(window_of "$APP_PID") || { fail "window did not appear"; finish; }
settle_window "$wid"

check "starts with the installer's version" status_is 0

# SELECT ALL has no help: the version stays while the pointer rests on it.
move_to SELECT_ALL
sleep 0.7
check "SELECT ALL leaves the version" status_is 0
move_to nothing
check "leaving SELECT ALL clears the line" status_is 1

# Straight from tile to tile, no gap in between: each ends with its own help.
i=2
for name in EULA MANUAL WEBSITE SUPPORT CHANGES INSTALL; do
    move_to "$name"
    check "help of $name" status_is $i
    i=$((i + 1))
done

move_to VST3
check "VST3 without a bundle offers the install" status_is 8
move_to CLAP
check "CLAP with its bundle offers the update" status_is 9
move_to LV2
check "LV2 without a bundle offers the install" status_is 10

# A bundle that appears while the program runs shows at the next entry.
mkdir -p "$APP_HOME/.lv2/Lumbra.lv2"
move_to nothing
check "leaving a card clears the line" status_is 1
move_to LV2
check "LV2 bundle made meanwhile offers the update" status_is 11

# From a card straight to SELECT ALL: the card's report clears the line and SELECT ALL
# sets nothing.
move_to SELECT_ALL
check "from a card onto SELECT ALL leaves the line empty" status_is 1

finish
