#!/usr/bin/env bash
# A file system without the exchange (as most network and FUSE file systems are) comes
# back after a remount or a reboot under another device number, and FUSE numbers its
# inodes afresh at each mount. An install is killed before each of its renames, links and
# unlinks in turn; the home is then copied whole, modes and all, onto a file system of
# its own (a tmpfs in a private mount namespace, which needs no root), which gives new
# device and inode numbers alike. There, the next start must find the complete old or
# new bundle in the place, an old bundle that waited set aside included, and the next
# install must leave nothing hidden behind.
source "$(dirname "$0")/lib.sh"

if [ -z "${OV_INSIDE_NAMESPACE:-}" ]; then
    if ! unshare -rm true 2>/dev/null; then
        echo "skipped: no private mount namespace here (unshare -rm)"
        exit 77
    fi
    OV_INSIDE_NAMESPACE=1 exec unshare -rm "$0" "$@"
fi

strace -qq -o /dev/null true 2>/dev/null || { fail "strace cannot trace here"; finish; }

other=$WORK/other
mkdir -p "$other"
mount -t tmpfs tmpfs "$other" || { fail "cannot mount a tmpfs"; finish; }
killed_home=$WORK/home

# Where the killed run worked: its own home folder.
on_killed_home() {
    HOME_ROOT=$killed_home
    use_format "$FORMAT"
}

# The killed run's home, copied whole onto the other file system, becomes the home.
moved_home() {
    rm -rf "$other/home"
    cp -a "$killed_home" "$other/home"
    HOME_ROOT=$other/home
    use_format "$FORMAT"
}

# After a kill: the home moves to the other file system, where the next start and install
# run; the next kill starts from the killed run's own home again.
moved_start_and_install() { # moved_start_and_install <kill>
    # The case that matters most: the old bundle set aside, its place empty.
    [ "$start" = old ] && [ "$(state_of)" = absent ] && emptied=$((emptied + 1))
    [ -n "$(hidden_entries)" ] && hidden=$((hidden + 1))
    moved_home
    [ "$(stat -c %d "$other/home")" != "$(stat -c %d "$killed_home")" ] && moved=$((moved + 1))
    after_kill "$format install over $start, killed at $1, then moved" "$start" new -- no-exchange
    on_killed_home
}

for format in vst3 clap; do
    use_format "$format"
    make_old
    make_archive new 2
    for start in old absent; do
        KILLS=0 emptied=0 moved=0 hidden=0
        kill_at_each_step_without_exchange "$start" moved_start_and_install
        check_eq "$format install over $start killed at each step, then moved to another file system" \
            "$PLANNED" "$KILLS"
        check_eq "$format over $start: every copy lies on another device" "$PLANNED" "$moved"
        check "$format over $start: some kills left work folders for the copy to recognise ($hidden)" [ "$hidden" -ge 1 ]
        [ "$start" = old ] &&
            check "$format: some kills left the old bundle set aside with its place empty ($emptied)" [ "$emptied" -ge 1 ]
    done
done

umount "$other"
finish
