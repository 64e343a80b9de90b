# Helpers shared by the end-to-end scripts. Each script runs with DISPLAY set to a
# private server and receives the program's path as $1.

set -u
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
PROGRAM=$1
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/ov_e2e.XXXXXX")
SHOTS=${OV_E2E_SHOTS:-$E2E_TMP/shots}
mkdir -p "$SHOTS"
# ImageMagick's scratch files would otherwise appear in the shared temporary folder,
# which unit tests running alongside watch.
export MAGICK_TEMPORARY_PATH=$E2E_TMP
trap 'cleanup_apps; rm -rf "$E2E_TMP"' EXIT

APP_PIDS=()

# Starts the program with its own scratch home folder; sets APP_PID and APP_HOME.
start_app() {
    APP_HOME=${APP_HOME_OVERRIDE:-$(mktemp -d "$E2E_TMP/home.XXXX")}
    HOME=$APP_HOME "$PROGRAM" "$@" >"$E2E_TMP/app.$$.$RANDOM.out" 2>&1 &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
}

# Waits for the program's top-level window and prints its id. The framework re-creates
# its X window several times while setting up, and on a busy machine an early one, still
# at the framework's first size of 128 by 128, can stay viewable for a good while (the
# screen is built in between). An id counts once it has stayed the same for a moment
# with the 600 by 600 client area that the screen asks for at start.
window_of() { # window_of <pid> [size WxH, or "any" once the window has been resized]
    local pid=$1 size=${2:-600x600} wid="" previous=""
    for _ in $(seq 100); do
        wid=$(xdotool search --all --pid "$pid" --name '^ov_installer$' 2>/dev/null | tail -n1)
        if [ -n "$wid" ] && xwininfo -id "$wid" 2>/dev/null | grep -q 'IsViewable' &&
            { [ "$size" = any ] || [ "$(client_geometry_now "$wid" | awk '{print $3 "x" $4}')" = "$size" ]; }; then
            [ "$wid" = "$previous" ] && { echo "$wid"; return 0; }
            previous=$wid
        fi
        sleep 0.2
    done
    return 1
}

# Waits for a process of ours to end; sets EXIT_STATUS to its status (or "timeout").
wait_exit() { # wait_exit <pid> [seconds]
    local pid=$1 limit=${2:-10}
    EXIT_STATUS=timeout
    for _ in $(seq $((limit * 20))); do
        if ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ]; then
            wait "$pid"; EXIT_STATUS=$?; return 0
        fi
        sleep 0.05
    done
}

client_geometry_now() { # client_geometry_now <wid> -> "x y w h"
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

# The window's client area once the window manager has settled it: the same for a
# moment, and, when an expected size is given, of that size (up to ten seconds).
client_geometry() { # client_geometry <wid> [expected-wxh] -> "x y w h"
    local previous="" now=""
    for _ in $(seq 50); do
        now=$(client_geometry_now "$1")
        if [ "$now" = "$previous" ]; then
            [ -z "${2:-}" ] && break
            [ "$(echo "$now" | awk '{print $3 "x" $4}')" = "$2" ] && break
        fi
        previous=$now
        sleep 0.2
    done
    echo "$now"
}

# Asks for a client size until the window has it and has settled: a busy window
# manager may drop a request.
resize_to() { # resize_to <wid> <width> <height>
    local w h
    for _ in $(seq 5); do
        xdotool windowsize "$1" "$2" "$3"
        read -r _ _ w h <<<"$(client_geometry "$1" "$2x$3")"
        [ "${w}x${h}" = "$2x$3" ] && return 0
    done
    return 1
}

# Clicks at a point given in the window's own coordinates. The pointer goes to the screen
# position of that point, and the click follows only once the window is still where it
# was: a window manager on a busy machine may still be placing the window.
click_at() { # click_at <wid> <x> <y>
    local x y gx gy
    for _ in $(seq 5); do
        read -r gx gy _ _ <<<"$(client_geometry "$1")"
        xdotool mousemove --sync $((gx + $2)) $((gy + $3))
        sleep 0.1
        read -r x y _ _ <<<"$(client_geometry "$1")"
        [ "$x $y" = "$gx $gy" ] && break
    done
    xdotool click 1
}

screenshot() { # screenshot <wid> <name>
    xwd -silent -id "$1" | convert xwd:- "$SHOTS/$2.png" 2>/dev/null
}

cleanup_apps() {
    for pid in "${APP_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
}
