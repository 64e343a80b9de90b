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

use_format() { # use_format vst3|clap
    FORMAT=$1
    FOLDER=$WORK/home/.$FORMAT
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
    chmod -R u+rwx "$WORK/home" 2>/dev/null
    rm -rf "$WORK/home"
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
