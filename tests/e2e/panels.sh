#!/usr/bin/env bash
# The extra tiles in the real window: the links reach the desktop's handler exactly, as
# one argument each, and the three panels cover the screen, follow the window and close
# with their X.
source "$(dirname "$0")/lib.sh"

# A stand-in handler first on PATH records each start's arguments, NUL-terminated.
mkdir -p "$E2E_TMP/bin"
RECORD=$E2E_TMP/record
cat >"$E2E_TMP/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\0' "\$@" >"$RECORD.part" && mv "$RECORD.part" "$RECORD"
STANDIN
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"

PRODUCT_PAGE="https://www.orvane.example/collections/software/products/ov517-lumbra"
MANUAL="https://manuals.orvane.example/manuals/Lumbra_Manual.pdf"
COMMUNITY="https://invite.chat.example/orvane"

# Percent-encoding byte by byte: letters, digits, - . _ ~ and parentheses stay.
escape() {
    local LC_ALL=C s=$1 out="" c i
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        case $c in
            [A-Za-z0-9._~\(\)-]) out+=$c ;;
            *) out+=$(printf '%%%02X' "'$c") ;;
        esac
    done
    printf '%s' "$out"
}

cpuinfo() { # the first value of a key in /proc/cpuinfo, as the framework reads it
    awk -F: -v key="$1" '$1 ~ "^"key"[ \t]*$" { sub(/^[ \t]+/, "", $2); sub(/[ \t]+$/, "", $2); print $2; exit }' /proc/cpuinfo
}

body="Product: Lumbra 1.0.0
Operating System: Linux
Device: $(cpuinfo Hardware)
CPU: $(cpuinfo "model name")

Your problem, and the steps to recreate it, if possible:
"
MAIL="mailto:support@orvane.example?subject=$(escape "Lumbra help")&body=$(escape "$body")"

click() { # click <x> <y>, in the window's own coordinates
    click_at "$wid" "$1" "$2"
    sleep 0.3
}

# check_link <description> <expected>: the handler was started once, with exactly that.
check_link() {
    for _ in $(seq 300); do [ -e "$RECORD" ] && break; sleep 0.05; done
    if [ ! -e "$RECORD" ]; then fail "$1: the handler was not started"; return; fi
    check_eq "$1: one argument" 1 "$(tr -cd '\0' <"$RECORD" | wc -c)"
    check_eq "$1: the link" "$2" "$(tr '\0' '\n' <"$RECORD" | head -n 1)"
    rm -f "$RECORD"
}

# A click on WEBSITE reaches the tile only when no panel covers the screen.
screen_reachable() { # screen_reachable [seconds to wait for the handler]
    rm -f "$RECORD"
    click 192 471
    for _ in $(seq $((${1:-10} * 20))); do [ -e "$RECORD" ] && { rm -f "$RECORD"; return 0; }; sleep 0.05; done
    return 1
}

screen_covered() { ! screen_reachable 2; }

# A launch's middle process is reaped as soon as it ends, so a zombie child may only be
# seen for an instant; one that stays is a leak. The framework's own theme query may
# leave a gsettings child behind when the machine is slow: not one of our launches.
no_zombies() {
    for _ in $(seq 20); do
        ps -o stat=,comm= --ppid "$APP_PID" | awk '$1 ~ /^Z/ && $2 != "gsettings"' | grep -q . || return 0
        sleep 0.1
    done
    return 1
}

# Pixels of about a colour inside an area of a screenshot.
pixels_like() { # pixels_like <shot> <colour> <w>x<h>+<x>+<y>
    convert "$SHOTS/$1.png" -crop "$3" +repage -fuzz 6% -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

resize() {
    resize_to "$wid" "$1" "$2"
    settle
}

# Clicks are aimed in the window's coordinates: wait until the window manager has
# finished placing it, and until the framework has stopped re-creating its X window.
settle() {
    local previous="" now same=0 found
    for _ in $(seq 60); do
        # An empty id would make the X tools wait for a click on some window: keep the last.
        found=$(window_of "$APP_PID" any) || return 1
        wid=$found
        now="$wid $(client_geometry "$wid")"
        if [ "$now" = "$previous" ]; then
            same=$((same + 1))
            [ "$same" -ge 3 ] && return 0
        else
            same=0
        fi
        previous=$now
        sleep 0.3
    done
}

start_app
wid=$(window_of "$APP_PID") || { fail "window did not appear"; finish; }
settle

# The two web tiles, at 600 by 600: EULA (24,441), MANUAL (93,441), WEBSITE (162,441),
# SUPPORT (231,441), CHANGES (300,441), each 60 by 60.
click 192 471
check_link "WEBSITE" "$PRODUCT_PAGE"
click 123 471
check_link "MANUAL" "$MANUAL"
check "no zombie left by the launches" no_zombies

# shot_until <name> <check...>: screenshots until the check holds on the newest one,
# since a panel may not have painted yet when the click or the resize returns.
shot_until() {
    local name=$1
    shift
    for _ in $(seq 25); do
        screenshot "$wid" "$name"
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# What a panel shows, read from a screenshot, for the unit u of its width. The places
# are chosen so that a panel still laid out for another unit fails them.
title_shown() { # title_shown <shot> <u>: the lower half of the title line
    [ "$(pixels_like "$1" '#F5F5F5' "$((40 * $2))x$((2 * $2))+$((4 * $2))+$((4 * $2))")" -gt $((10 * $2)) ]
}
support_shown() { # support_shown <shot> <u>: the community tile below its icon, and its heading
    local tile
    tile=$(convert "$SHOTS/$1.png" -format "%[hex:p{$((14 * $2)),$((24 * $2))}]" info:)
    # colorLight2 at half alpha over colorDark1; blending may round either way.
    [ "${tile:0:6}" = 5D5B5B -o "${tile:0:6}" = 5E5C5C ] &&
        [ "$(pixels_like "$1" '#F5F5F5' "$((40 * $2))x$((3 * $2))+$((10 * $2))+$((11 * $2))")" -gt $((8 * $2)) ]
}

# Each panel: open at 600 by 600, follow the window to 900 by 700, close with its X.
for panel in eula support changes; do
    case $panel in
        eula) click 54 471; shown=title_shown ;;
        support) click 261 471; shown=support_shown ;;
        changes) click 330 471; shown=title_shown ;;
    esac
    check "$panel shown at 600x600" shot_until "$panel-600x600" $shown "$panel-600x600" 6
    check "$panel covers the screen's tiles" screen_covered

    if [ "$panel" = support ]; then
        click 90 120
        check_link "DISCORD" "$COMMUNITY"
        click 90 240
        check_link "MAIL" "$MAIL"
        check "no zombie left by the panel's launches" no_zombies
    fi

    resize 900 700
    check "$panel follows the window to 900x700" shot_until "$panel-900x700" $shown "$panel-900x700" 9
    click 828 50 # the X at (792,14,72,72) for a 900-wide window
    resize 600 600
    check "$panel closes with its X" screen_reachable
done

check "licence text at 600x600" [ "$(pixels_like eula-600x600 '#AAA6A6' 540x480+24+72)" -gt 500 ]

check "still running" kill -0 "$APP_PID"
finish
