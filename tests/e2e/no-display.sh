#!/usr/bin/env bash
# Without an X server the program must say so and end with status 1, not crash.
source "$(dirname "$0")/lib.sh"

displays=(":4077")
# Unset, the framework falls back to :0; only test that where no server runs there.
[ -e /tmp/.X11-unix/X0 ] || displays+=(unset)

for display in "${displays[@]}"; do
    if [ "$display" = unset ]; then
        env -u DISPLAY HOME="$E2E_TMP" "$PROGRAM" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
    else
        DISPLAY=$display HOME="$E2E_TMP" "$PROGRAM" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
    fi
    status=$?
    check_eq "status without display ($display)" 1 "$status"
    check "one line on stderr ($display)" [ "$(grep -c . "$E2E_TMP/err")" -eq 1 ]
    check "message names the X display ($display)" grep -q "no X display could be opened" "$E2E_TMP/err"
    check "nothing on stdout ($display)" [ ! -s "$E2E_TMP/out" ]
done

finish
