#!/usr/bin/env bash
# The screen as drawn in the real window: card colours for each installed state, the
# selection outline, hover and press looks, the state re-read from disk, and the ground
# and corner dots at other window shapes. Screenshots land in $OV_E2E_SHOTS if set.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pixels.sh"

dark1=111111 light2=AAA6A6 highlight1=86CF7A highlight2=0094D8 highlight3=D3C55F highlight4=E08A2A

# VST3 installed at an older version, CLAP installed, LV2 missing.
APP_HOME_OVERRIDE=$E2E_TMP/home
vst3=$APP_HOME_OVERRIDE/.vst3/Lumbra.vst3
mkdir -p "$vst3/Contents/Resources" "$APP_HOME_OVERRIDE/.clap"
printf '{\n  "Name": "Lumbra",\n  "Version": "0.9.0",\n}\n' >"$vst3/Contents/Resources/moduleinfo.json"
touch "$APP_HOME_OVERRIDE/.clap/Lumbra.clap"
xdotool mousemove 0 0
start_app
wid=$(window_of "$APP_PID") || { fail "window did not appear"; finish; }
settle_window "$wid"

# In a 600 by 600 window (u = 6): a point inside each card clear of its texts, the
# middle of each card's top edge, a spot over no button.
declare -A fill=([VST3]="276 210" [CLAP]="558 210" [LV2]="276 282")
declare -A edge=([VST3]="159 180" [CLAP]="441 180" [LV2]="159 252")
declare -A centre=([VST3]="159 210" [CLAP]="441 210" [LV2]="159 282" [SELECT_ALL]="519 147" [EULA]="54 471")

check_pixel "ground" "$wid" 300 380 $dark1
check_pixel "top stripe" "$wid" 300 2 $highlight2
check_pixel "VST3 older: orange card" "$wid" ${fill[VST3]} "$(over_ground $highlight4 0.9)"
check_pixel "CLAP installed: blue card" "$wid" ${fill[CLAP]} "$(over_ground $highlight2 0.9)"
check_pixel "LV2 missing: grey card" "$wid" ${fill[LV2]} "$(over_ground $light2 0.35)"
# Installed formats start selected.
check_pixel "VST3 outlined" "$wid" ${edge[VST3]} $highlight3
check_pixel "CLAP outlined" "$wid" ${edge[CLAP]} $highlight3
check_pixel "LV2 not outlined" "$wid" ${edge[LV2]} "$(over_ground $light2 0.35)"
screenshot "$wid" screen-600x600

# Under the pointer: installed cards become opaque, grey ones lighter, tiles brighter.
point_at "$wid" ${centre[CLAP]}
check_pixel "hovered installed card" "$wid" ${fill[CLAP]} $highlight2
screenshot "$wid" screen-hover-clap
point_at "$wid" ${centre[LV2]}
check_pixel "hovered grey card" "$wid" ${fill[LV2]} "$(over_ground $light2 0.5)"
check_pixel "card left behind rests again" "$wid" ${fill[CLAP]} "$(over_ground $highlight2 0.9)"
point_at "$wid" ${centre[EULA]}
check_pixel "hovered tile" "$wid" 26 471 "$(over_ground $light2 0.75)"

# SELECT ALL has no hover look; pressed it turns green. Released away from it, it
# does not click.
point_at "$wid" ${centre[SELECT_ALL]}
sleep 0.5
check_pixel "SELECT ALL under the pointer unchanged" "$wid" 464 147 "$(over_ground $light2 0.1)"
xdotool mousedown 1
check_pixel "SELECT ALL pressed" "$wid" 464 147 $highlight1
screenshot "$wid" screen-select-all-pressed
point_at "$wid" 300 380
xdotool mouseup 1
check_pixel "SELECT ALL released" "$wid" 464 147 "$(over_ground $light2 0.1)"
check_pixel "release away from SELECT ALL selects nothing" "$wid" ${edge[LV2]} "$(over_ground $light2 0.35)"

# A click selects all three.
point_at "$wid" ${centre[SELECT_ALL]}
xdotool click 1
check_pixel "SELECT ALL outlines LV2" "$wid" ${edge[LV2]} $highlight3
point_at "$wid" 300 380
screenshot "$wid" screen-all-selected

# The cards follow the disk: the next paint of a card reads it again.
rm -rf "$vst3"
point_at "$wid" ${centre[VST3]}
check_pixel "VST3 removed meanwhile: grey" "$wid" ${fill[VST3]} "$(over_ground $light2 0.5)"
mkdir -p "$vst3/Contents/Resources"
printf '{ "Version": "1.0.0" }' >"$vst3/Contents/Resources/moduleinfo.json"
point_at "$wid" 300 380
check_pixel "VST3 back at the carried version: blue" "$wid" ${fill[VST3]} "$(over_ground $highlight2 0.9)"
screenshot "$wid" screen-vst3-current

# Other shapes: the ground covers everything, the stripe spans the width and the dots
# follow the bottom-right corner (u = 1 % of the width).
for size in "1000 400" "400 1000"; do
    set -- $size
    w=$1 h=$2 u=$(($1 / 100))
    check "resized to ${w}x${h}" resize_to "$wid" "$w" "$h"
    check_pixel "${w}x${h}: corner dot" "$wid" $((w - 3 * u / 2)) $((h - 3 * u / 2)) "$(over_ground $light2 0.5)"
    check_pixel "${w}x${h}: dot above" "$wid" $((w - 3 * u / 2)) $((h - 7 * u / 2)) "$(over_ground $light2 0.5)"
    check_pixel "${w}x${h}: dot to the left" "$wid" $((w - 7 * u / 2)) $((h - 3 * u / 2)) "$(over_ground $light2 0.5)"
    check_pixel "${w}x${h}: ground bottom-left" "$wid" 1 $((h - 2)) $dark1
    check_pixel "${w}x${h}: ground bottom-right" "$wid" $((w - 1)) $((h - 1)) $dark1
    check_pixel "${w}x${h}: stripe at the right" "$wid" $((w - 1)) 1 $highlight2
    screenshot "$wid" "screen-${w}x${h}"
done

# After INSTALL: the success view in place of the cards and SELECT ALL, the install
# icon in green, the INSTALL tile still drawn, resting.
check "back to 600x600" resize_to "$wid" 600 600
point_at "$wid" 546 471
xdotool click 1
check_pixel "success view: green install icon" "$wid" 300 270 $highlight1
check_pixel "success view: no cards" "$wid" 26 210 $dark1
check_pixel "success view: no SELECT ALL" "$wid" 464 147 $dark1
point_at "$wid" 300 560
check_pixel "INSTALL tile rests" "$wid" 518 471 "$(over_ground $light2 0.5)"
screenshot "$wid" screen-success

finish
