#!/usr/bin/env bash
# An install and an uninstall killed part way, as a crash or a logout would: first just
# before each of their file-system calls in turn (strace stops the process there), then
# at random moments while real-size bundles unpack. Wherever the kill lands, once the
# program has started again the bundle's place holds the complete old bundle or the
# complete new one, and the next install puts the new one in place and leaves nothing
# hidden behind. The same holds on a file system that cannot exchange two entries.
source "$(dirname "$0")/lib.sh"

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
next_start_and_install() { # next_start_and_install <kill>
    after_kill "$format install over $start without the exchange, killed at $1" "$start" new -- no-exchange
}
for format in vst3 clap; do
    use_format "$format"
    make_old
    make_archive new 2
    for start in old absent; do
        KILLS=0
        kill_at_each_step_without_exchange "$start" next_start_and_install
        check_eq "$format install over $start without the exchange, killed at each step" "$PLANNED" "$KILLS"
        check "$format install over $start without the exchange moves by plain renames or links ($MOVES)" \
            [ "$MOVES" -ge 1 ]

        fresh_place "$start"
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
