#!/usr/bin/env bash
# An install and an uninstall killed part way, as a crash or a logout would: first just
# before each of their file-system calls in turn (strace stops the process there), then
# at random moments while real-size bundles unpack. Wherever the kill lands, the
# bundle's place holds the complete old bundle or the complete new one, and the next
# install puts the new one in place and leaves nothing hidden behind.
source "$(dirname "$0")/lib.sh"

make_old

# Kills the runner with SIGKILL as it enters the given call for the given time.
killed_at() { # killed_at <call> <n> <action>
    # In a shell of its own, whose word that the process was killed goes nowhere.
    (
        strace -f -qq -o /dev/null -e trace="$1" -e inject="$1":signal=KILL:when="$2" \
            "$RUNNER" "$3" "$BUNDLE" "$WORK/new.zip"
        :
    ) >/dev/null 2>&1
}

calls_made() { # calls_made <call> <action>: how many times an uncut run makes the call
    put_old
    strace -f -qq -o "$WORK/trace" -e trace="$1" "$RUNNER" "$2" "$BUNDLE" "$WORK/new.zip" >/dev/null 2>&1
    grep -c "^[0-9]* *$1(" "$WORK/trace" || true
}

# After a kill: the place holds one of the two allowed states, and the next install
# cleans up after the killed run.
after_kill() { # after_kill <description> <allowed states...>
    local what=$1 state
    shift
    state=$(state_of)
    [[ " $* " == *" $state "* ]] || { fail "$what: the bundle's place holds $state"; return; }
    "$RUNNER" install "$BUNDLE" "$WORK/new.zip" || { fail "$what: the next install failed"; return; }
    [ "$(state_of)" = new ] || { fail "$what: the next install left $(state_of)"; return; }
    [ -z "$(hidden_entries)" ] || { fail "$what: left behind $(hidden_entries | tr '\n' ' ')"; return; }
    KILLS=$((KILLS + 1))
}

# 1. Before every file-system call of a small install and uninstall.
make_archive new 2
calls="mkdirat openat flock write fchmod utimensat fchmodat renameat2 renameat unlinkat"
strace -qq -o /dev/null true 2>/dev/null || { fail "strace cannot trace here"; finish; }

for action in install uninstall; do
    [ "$action" = install ] && allowed="old new" || allowed="old absent"
    KILLS=0
    for call in $calls; do
        for n in $(seq "$(calls_made "$call" "$action")"); do
            put_old
            killed_at "$call" "$n" "$action"
            after_kill "$action killed at $call #$n" $allowed
        done
    done
    check "$action killed before each of its calls ($KILLS kills)" [ "$KILLS" -gt 20 ]
done

# 2. A file system that cannot exchange two entries in one step: the old bundle is
#    moved aside, the new one in, by two renames.
for start in old absent; do
    put_old
    [ "$start" = absent ] && rm -rf "$BUNDLE"
    strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:error=EINVAL \
        "$RUNNER" install "$BUNDLE" "$WORK/new.zip" >/dev/null 2>&1
    check_eq "install over $start without the exchange" "0 new" "$? $(state_of)"
    check_eq "nothing left behind without the exchange" "" "$(hidden_entries)"
done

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
