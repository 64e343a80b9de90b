# Helpers for the install robustness tests: real processes (ov_install_runner)
# installing and uninstalling a bundle of real machine code, checked on disk: the VST3
# bundle (a folder) unless use_format picks the CLAP one (a single file). Each script
# receives the runner's and the archive packer's paths.

set -u
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
RUNNER=$1
BUNDLEZIP=$2
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ov_install.XXXXXX")
trap 'chmod -R u+rwx "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT

# The home folder that holds the format folders.
HOME_ROOT=$WORK/home

use_format() { # use_format vst3|clap
    FORMAT=$1
    FOLDER=$HOME_ROOT/.$FORMAT
    BUNDLE=$FOLDER/Lumbra.$FORMAT
}
use_format vst3

# One hash of a bundle's names, kinds, permissions and contents; "absent" when there
# is nothing at the path.
signature() { # signature <path>
    [ -e "$1" ] || [ -L "$1" ] || { echo absent; return; }
    if [ -L "$1" ]; then
        echo link
    elif [ -f "$1" ]; then
        { stat -c '%a %s' "$1" && md5sum <"$1"; } | md5sum | cut -c1-32
    else
        (
            cd "$1" &&
                find . -printf '%P %y %m\n' | LC_ALL=C sort &&
                find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum
        ) | md5sum | cut -c1-32
    fi
}

# make_archive <name> <library MB>: packs $WORK/<name>.zip, a bundle of the format in
# use with a library of the given size, and remembers its signature for state_of.
make_archive() {
    local name=$1
    "$ROOT/tools/make-bench-bundles.sh" "$WORK/$name.src" "$2" >/dev/null
    "$BUNDLEZIP" "$WORK/$name.zip" "$WORK/$name.src/Lumbra.$FORMAT" || exit 1
    NEW_SIGNATURE=$(signature "$WORK/$name.src/Lumbra.$FORMAT")
    rm -rf "$WORK/$name.src"
}

# An old bundle of some earlier build, kept in $WORK/old for put_old: for VST3 with a
# read-only folder inside, as a real one may have.
make_old() {
    chmod -R u+rwx "$WORK/old" 2>/dev/null; rm -rf "$WORK/old"
    if [ "$FORMAT" = clap ]; then
        head -c 300000 /usr/lib/x86_64-linux-gnu/libc.so.6 >"$WORK/old"
        chmod 755 "$WORK/old"
    else
        mkdir -p "$WORK/old/Contents/x86_64-linux" "$WORK/old/Contents/readonly"
        head -c 300000 /usr/lib/x86_64-linux-gnu/libc.so.6 >"$WORK/old/Contents/x86_64-linux/Lumbra.so"
        echo '{ "Version": "0.9.0" }' >"$WORK/old/Contents/readonly/moduleinfo.json"
        chmod 555 "$WORK/old/Contents/readonly"
    fi
    OLD_SIGNATURE=$(signature "$WORK/old")
}

# A fresh format folder holding the old bundle.
put_old() {
    chmod -R u+rwx "$HOME_ROOT" 2>/dev/null
    rm -rf "$HOME_ROOT"
    mkdir -p "$FOLDER"
    cp -a "$WORK/old" "$BUNDLE"
}

# What is at the bundle's place: old, new, absent, or partial (anything else).
state_of() {
    case "$(signature "$BUNDLE")" in
        "$OLD_SIGNATURE") echo old ;;
        "$NEW_SIGNATURE") echo new ;;
        absent) echo absent ;;
        *) echo partial ;;
    esac
}

# Hidden entries beside the bundle: work folders left behind.
hidden_entries() {
    ls -A "$FOLDER" 2>/dev/null | grep '^\.' || true
}

# Killing a run part way, as a crash or a logout would, with strace.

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

# The old bundle in a fresh home (start "old"), or nothing in the bundle's place ("absent").
fresh_place() { # fresh_place old|absent
    put_old
    if [ "$1" = absent ]; then rm -rf "$BUNDLE"; fi
}

# An install without the exchange, killed before each of its renames, links and unlinks
# in turn, each time from a fresh place in HOME_ROOT; after each kill the given command
# runs with the kill's name ("renameat #2") added. Sets PLANNED to the number of kills
# and MOVES to those at a rename or a link.
kill_at_each_step_without_exchange() { # kill_at_each_step_without_exchange old|absent <command...>
    local start=$1 call made n
    shift
    PLANNED=0 MOVES=0
    for call in renameat linkat unlinkat; do
        fresh_place "$start"
        made=$(calls_made "$call" install no-exchange)
        PLANNED=$((PLANNED + made))
        [ "$call" = unlinkat ] || MOVES=$((MOVES + made))
        for n in $(seq "$made"); do
            fresh_place "$start"
            killed_at "$call" "$n" install no-exchange
            "$@" "$call #$n"
        done
    done
}
