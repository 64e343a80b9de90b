#!/usr/bin/env bash
# An install and an uninstall killed part way, as a crash or a logout would: first just
# before each of their file-system calls in turn (strace stops the process there), then
# at random moments while real-size bundles unpack. Wherever the kill lands, once the
# program has started again the bundle's place holds the complete old bundle or the
# complete new one, and the next install puts the new one in place and leaves nothing
# hidden behind. The same holds on a file system that cannot exchange two entries.
source "$(dirname "$0")/lib.sh"

# Every renameat2 fails with EINVAL, as on file systems without the exchange. (strace
# keeps only the last set of traced calls it is given, and injects only into traced
# ones: every set below lists all the calls it needs.)
NO_EXCHANGE=(-e trace=renameat2 -e inject=renameat2:error=EINVAL)

# The strace options that trace a call and, with "no-exchange", make renameat2 fail.
traced() { # traced <call> [no-exchange]
    if [ "${2:-}" = no-exchange ]; then
        echo "-e trace=renameat2,$1 -e inject=renameat2:error=EINVAL"
    else
        echo "-e trace=$1"
    fi
}

# Kills the runner with SIGKILL as it enters the given call for the given time.
killed_at() { # killed_at <call> <n> <action> [no-exchange]
    # In a shell of its own, whose word that the process was killed goes nowhere.
    (
        # shellcheck disable=SC2046
        strace -f -qq -o /dev/null $(traced "$1" "${4:-}") -e inject="$1":signal=KILL:when="$2" \
            "$RUNNER" "$3" "$BUNDLE" "$WORK/new.zip"
        :
    ) >/dev/null 2>&1
}

calls_made() { # calls_made <call> <action> [no-exchange]: how many times an uncut run makes the call
    # shellcheck disable=SC2046
    strace -f -qq -o "$WORK/trace" $(traced "$1" "${3:-}") "$RUNNER" "$2" "$BUNDLE" "$WORK/new.zip" >/dev/null 2>&1
    grep -c "^[0-9]* *$1(" "$WORK/trace" || true
}

# After a kill: the next start leaves one of the allowed states in the place, and the
# next install cleans up after the killed run.
after_kill() { # after_kill <description> <allowed states...> [-- no-exchange]
    local what=$1 state allowed=() next=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do allowed+=("$1"); shift; done
    [ "${2:-}" = no-exchange ] && next=(strace -f -qq -o /dev/null "${NO_EXCHANGE[@]}")
    "$RUNNER" start "$BUNDLE" || { fail "$what: the next start failed"; return; }
    state=$(state_of)
    [[ " ${allowed[*]} " == *" $state "* ]] || { fail "$what: after the next start the bundle's place holds $state"; return; }
    "${next[@]}" "$RUNNER" install "$BUNDLE" "$WORK/new.zip" || { fail "$what: the next install failed"; return; }
    [ "$(state_of)" = new ] || { fail "$what: the next install left $(state_of)"; return; }
    [ -z "$(hidden_entries)" ] || { fail "$what: left behind $(hidden_entries | tr '\n' ' ')"; return; }
    KILLS=$((KILLS + 1))
}

strace -qq -o /dev/null true 2>/dev/null || { fail "strace cannot trace here"; finish; }

# 1. Before every file-system call of a small install and uninstall.
make_old
make_archive new 2
calls="mkdirat openat flock write fchmod utimensat fchmodat fsync fdatasync renameat2 renameat linkat unlinkat"

for action in install uninstall; do
    [ "$action" = install ] && allowed="old new" || allowed="old absent"
    KILLS=0
    for call in $calls; do
        put_old
        for n in $(seq "$(calls_made "$call" "$action")"); do
            put_old
            killed_at "$call" "$n" "$action"
            after_kill "$action killed at $call #$n" $allowed
        done
    done
    check "$action killed before each of its calls ($KILLS kills)" [ "$KILLS" -gt 20 ]
done

# 2. Without the exchange the old bundle waits in the work folder while its place is
#    empty: killed at each rename, link and unlink of an install in turn, over an old
#    bundle and into an empty place, for a bundle folder and a single-file bundle.
for format in vst3 clap; do
    use_format "$format"
    make_old
    make_archive new 2
    for start in old absent; do
        KILLS=0 expected=0 moves=0
        for call in renameat linkat unlinkat; do
            put_old
            [ "$start" = absent ] && rm -rf "$BUNDLE"
            made=$(calls_made "$call" install no-exchange)
            expected=$((expected + made))
            [ "$call" = unlinkat ] || moves=$((moves + made))
            for n in $(seq "$made"); do
                put_old
                [ "$start" = absent ] && rm -rf "$BUNDLE"
                killed_at "$call" "$n" install no-exchange
                after_kill "$format install over $start without the exchange, killed at $call #$n" "$start" new \
                    -- no-exchange
            done
        done
        check_eq "$format install over $start without the exchange, killed at each step" "$expected" "$KILLS"
        check "$format install over $start without the exchange moves by plain renames or links ($moves)" \
            [ "$moves" -ge 1 ]

        put_old
        [ "$start" = absent ] && rm -rf "$BUNDLE"
        strace -f -qq -o /dev/null "${NO_EXCHANGE[@]}" "$RUNNER" install "$BUNDLE" "$WORK/new.zip" >/dev/null 2>&1
        check_eq "$format install over $start without the exchange" "0 new" "$? $(state_of)"
        check_eq "$format: nothing left behind without the exchange" "" "$(hidden_entries)"
    done
done
use_format vst3
make_old
make_archive new 2

# A move back that fails as well: the old bundle stays set aside rather than going with
# the work folder, the install says it failed, and the next start puts the bundle back.
put_old
strace -f -qq -o /dev/null -e trace=renameat2,renameat -e inject=renameat2:error=EINVAL \
    -e inject=renameat:error=EIO:when=2+ "$RUNNER" install "$BUNDLE" "$WORK/new.zip" >/dev/null 2>&1
check_eq "a failed move back is reported, the place left empty" "1 absent" "$? $(state_of)"
"$RUNNER" start "$BUNDLE"
check_eq "the next start puts the set-aside bundle back" old "$(state_of)"

# 3. At random moments while a real-size bundle unpacks or is removed.
make_archive new 70
put_old
start=$(date +%s%N)
"$RUNNER" install "$BUNDLE" "$WORK/new.zip" || fail "a plain real-size install failed"
install_ms=$((($(date +%s%N) - start) / 1000000))
echo "a real-size install takes about $install_ms ms"

for action in install uninstall; do
    [ "$action" = install ] && allowed="old new" || allowed="old absent new"
    KILLS=0
    for round in $(seq 10); do
        put_old
        # The uninstall removes the new bundle, the one a kill leaves half deleted if anything does.
        [ "$action" = uninstall ] && "$RUNNER" install "$BUNDLE" "$WORK/new.zip"
        "$RUNNER" "$action" "$BUNDLE" "$WORK/new.zip" &
        pid=$!
        sleep "$(awk -v ms=$((RANDOM % (install_ms + 1))) 'BEGIN { printf "%.3f", ms / 1000 }')"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        after_kill "real-size $action killed in round $round" $allowed
    done
    check_eq "real-size $action killed at random moments" 10 "$KILLS"
done

finish
