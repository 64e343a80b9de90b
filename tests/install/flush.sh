#!/usr/bin/env bash
# A power cut just after an install must not leave a bundle of empty or short files, nor
# lose a bundle or the folder it went into: a trace of real installs of all three formats
# side by side (into a home without format folders, then over the bundles installed
# before, with and without the exchange) shows every file and folder of each new bundle,
# and the work folder holding it, flushed to the disk before the rename that puts the
# bundle in its place; the format folder flushed after that rename and before anything
# of the old copy is deleted, or an old copy that was set aside stops counting as the
# installed bundle; and every folder that the install made flushed into its parent.
source "$(dirname "$0")/lib.sh"

strace -qq -o /dev/null true 2>/dev/null || { fail "strace cannot trace here"; finish; }

# Reads a trace made with -f -y and prints one line per fault, then a summary line:
# "placed <n> flushed-after <n> folders-made <n>".
check_trace() { # check_trace <trace>
    awk '
    # Calls that another thread cut in on come in two parts: join them.
    / <unfinished \.\.\.>$/ { sub(/ <unfinished \.\.\.>$/, ""); pending[$1] = $0; next }
    /<\.\.\. [a-z0-9_]+ resumed>/ {
        rest = $0; sub(/^[0-9]+ <\.\.\. [a-z0-9_]+ resumed>/, "", rest)
        $0 = pending[$1] rest; delete pending[$1]
    }
    # The path strace gives for the n-th descriptor argument ("3</path>"), 1-based.
    function fdpath(n,    s, k, m) {
        s = $0
        for (k = 1; k <= n; ++k) {
            if (!match(s, /[0-9]+<[^>]*>/)) return ""
            m = substr(s, RSTART, RLENGTH); s = substr(s, RSTART + RLENGTH)
        }
        sub(/^[0-9]+</, "", m); sub(/>$/, "", m); return m
    }
    function quoted(n,    s, k, m) {
        s = $0
        for (k = 1; k <= n; ++k) {
            if (!match(s, /"[^"]*"/)) return ""
            m = substr(s, RSTART + 1, RLENGTH - 2); s = substr(s, RSTART + RLENGTH)
        }
        return m
    }
    function result() { return $0 ~ /\) += (0|[0-9]+<[^>]*>)$/ }
    function returned(    m) { m = $0; sub(/.*= [0-9]+</, "", m); sub(/>$/, "", m); return m }

    function parentOf(path) { sub(/\/[^\/]*$/, "", path); return path == "" ? "/" : path }

    / openat\(/ && /O_CREAT/ && result() { created[returned()] = 1 }
    # Folders made by path are the home and format folders; those made in an open folder
    # are the work folders and what goes into them.
    / mkdir(at\(AT_FDCWD, |\()/ && result() { madeByPath[quoted(1)] = 1; ++foldersMade; next }
    / mkdirat\(/ && result() { created[fdpath(1) "/" quoted(1)] = 1 }
    / f(data)?sync\(/ && result() {
        p = fdpath(1); flushed[p] = 1
        if (p in awaiting) { delete awaiting[p]; ++flushedAfter }
        for (m in madeByPath) if (parentOf(m) == p) delete madeByPath[m]
    }
    / renameat2?\(/ && result() && quoted(1) == "aside" && quoted(2) == "discarded" {
        if (parentOf(fdpath(1)) in awaiting)
            print "an old copy stopped counting as installed before the format folder was flushed: " fdpath(1)
        next
    }
    / (renameat2?|linkat)\(/ && result() {
        from = fdpath(1); to = fdpath(2); name = quoted(2)
        if (to !~ /\/\.(vst3|clap|lv2)$/ || name !~ /^Lumbra\./) next
        bundle = from "/" quoted(1)
        # A bundle placed as a second link loses its first name at once; that is no deletion.
        if ($0 ~ / linkat\(/) secondName[bundle] = 1
        ++placed
        if (!(from in flushed)) print "the work folder was not flushed before its bundle took its place: " from
        for (p in created)
            if ((p == bundle || index(p, bundle "/") == 1) && !(p in flushed))
                print "not flushed before its bundle took its place: " p
        awaiting[to] = 1
    }
    / unlinkat\(/ && result() {
        d = fdpath(1)
        if ((d "/" quoted(1)) in secondName) next
        for (f in awaiting)
            if (index(d, f "/") == 1) print "deleted before the format folder was flushed: " d "/" quoted(1)
    }
    END {
        for (m in madeByPath) print "a folder the install made was not flushed into its parent: " m
        print "placed " placed + 0 " flushed-after " flushedAfter + 0 " folders-made " foldersMade + 0
    }
    ' "$1"
}

folders=("$WORK/home/.vst3" "$WORK/home/.clap" "$WORK/home/.lv2")
calls=openat,mkdir,mkdirat,fsync,fdatasync,renameat2,renameat,linkat,unlinkat
# The first install makes the home folder and the three format folders in it.
made=4
for over in nothing "the installed bundles" "the installed bundles without the exchange"; do
    options=(-e trace=$calls)
    [[ "$over" == *without* ]] && options+=(-e inject=renameat2:error=EINVAL)
    strace -f -y -qq -o "$WORK/trace" "${options[@]}" "$RUNNER" install-formats "${folders[@]}" >/dev/null 2>&1
    check_eq "install over $over succeeds" 0 $?
    faults=$(check_trace "$WORK/trace")
    check_eq "install over $over: each bundle flushed before it takes its place, its folder after" \
        "placed 3 flushed-after 3 folders-made $made" "$faults"
    created=$(grep -c 'O_CREAT' "$WORK/trace")
    check "install over $over: the trace shows the files made ($created)" [ "$created" -ge 9 ]
    made=0
done

finish
