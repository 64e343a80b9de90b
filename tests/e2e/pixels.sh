# Helpers for reading the screen's pixels from screenshots of the real window; sourced
# after lib.sh.

# Colour of one pixel of a PNG as six hex digits.
pixel_of() { # pixel_of <png> <x> <y>
    convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}

# A palette colour at an alpha, blended over the screen's dark ground (111111) with
# 8-bit alpha, as the framework blends.
over_ground() { # over_ground <rrggbb> <alpha>
    local c=$1 a8 out="" i fg
    a8=$(awk -v a="$2" 'BEGIN { printf "%d", a * 255 + 0.5 }')
    for i in 0 2 4; do
        fg=$((16#${c:i:2}))
        out+=$(printf '%02X' $(((fg * a8 + 17 * (255 - a8) + 127) / 255)))
    done
    echo "$out"
}

colours_near() { # colours_near <rrggbb> <rrggbb> [tolerance]
    local i d tolerance=${3:-3}
    [ ${#1} -eq 6 ] && [ ${#2} -eq 6 ] || return 1
    for i in 0 2 4; do
        d=$((16#${1:i:2} - 16#${2:i:2}))
        [ $d -le "$tolerance" ] && [ $d -ge $((-tolerance)) ] || return 1
    done
}

# Waits until a pixel of the window shows a colour; the last screenshot stays in
# $E2E_TMP/last.png and the last colour seen in LAST_PIXEL.
wait_pixel() { # wait_pixel <wid> <x> <y> <rrggbb> [seconds]
    local limit=${5:-4}
    for _ in $(seq $((limit * 5))); do
        xwd -silent -id "$1" | convert xwd:- "$E2E_TMP/last.png" 2>/dev/null
        LAST_PIXEL=$(pixel_of "$E2E_TMP/last.png" "$2" "$3")
        colours_near "$LAST_PIXEL" "$4" && return 0
        sleep 0.2
    done
    return 1
}

check_pixel() { # check_pixel <description> <wid> <x> <y> <rrggbb>
    if wait_pixel "$2" "$3" "$4" "$5"; then
        pass "$1"
    else
        fail "$1: pixel ($3, $4) is $LAST_PIXEL, expected $5"
        cp "$E2E_TMP/last.png" "$SHOTS/failed-$FAILURES.png"
    fi
}

# Moves the pointer to a point of the window, in window coordinates.
point_at() { # point_at <wid> <x> <y>
    xdotool mousemove --window "$1" "$2" "$3"
}

# Waits until the window manager and the program have stopped adjusting the window;
# pointer positions are given relative to it.
settle_window() { # settle_window <wid>
    client_geometry "$1" >/dev/null
}

