#!/usr/bin/env bash
# An install and an uninstall of the same bundle by two real processes at the same
# moment, over many rounds, the uninstall started at a different point of the install
# each time. The bundle's place must never end up holding part of a bundle, both must
# report success, and neither may leave anything behind.
source "$(dirname "$0")/lib.sh"

rounds=${OV_RACE_ROUNDS:-120}
make_archive new ${OV_RACE_MB:-16}
make_old
lock=$WORK/start.lock

# How long an install takes here, to spread the uninstall's start over it.
put_old
start=$(date +%s%N)
"$RUNNER" install "$BUNDLE" "$WORK/new.zip" || { fail "a plain install failed"; finish; }
span_ms=$((($(date +%s%N) - start) / 1000000 + 5))
cp -a "$BUNDLE" "$WORK/installed"
echo "an install takes about $((span_ms - 5)) ms"

declare -A ended=()
failed=0 leftovers=0

for round in $(seq "$rounds"); do
    # Over the old bundle, over the same bundle installed before, and into an empty folder.
    put_old
    case $((round % 3)) in
        1) rm -rf "$BUNDLE" && cp -a "$WORK/installed" "$BUNDLE" ;;
        2) rm -rf "$BUNDLE" ;;
    esac
    # The uninstall starts at a point swept from a third of the way through the install
    # to past its end, where the install puts its bundle in place.
    delay=$(awk -v r="$round" -v n="$rounds" -v ms="$span_ms" 'BEGIN { printf "%.4f", ms * (0.33 + r / n) / 1000 }')

    # Both wait on a lock held here, and start when it is let go.
    exec 9>"$lock"
    flock 9
    flock -s "$lock" "$RUNNER" install "$BUNDLE" "$WORK/new.zip" 9>&- &
    installer=$!
    flock -s "$lock" sh -c 'sleep "$1"; exec "$2" uninstall "$3"' - "$delay" "$RUNNER" "$BUNDLE" 9>&- &
    uninstaller=$!
    sleep 0.05
    flock -u 9
    exec 9>&-

    wait "$installer" || failed=$((failed + 1))
    wait "$uninstaller" || failed=$((failed + 1))
    state=$(state_of)
    ended[$state]=$((${ended[$state]:-0} + 1))
    [ -z "$(hidden_entries)" ] || leftovers=$((leftovers + 1))
done

echo "$rounds rounds: ${ended[new]:-0} ended installed, ${ended[absent]:-0} uninstalled"
check_eq "never a partial bundle" 0 "${ended[partial]:-0}"
check_eq "the old bundle never outlives both" 0 "${ended[old]:-0}"
check_eq "both processes always report success" 0 "$failed"
check_eq "nothing hidden left behind" 0 "$leftovers"
finish
