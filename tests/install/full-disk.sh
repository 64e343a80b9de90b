#!/usr/bin/env bash
# A nearly full disk, on a small file system of its own (a tmpfs in a private mount
# namespace, which needs no root): with room for each new bundle on its own but not for
# all three side by side, INSTALL of all three still installs all three, the formats
# that ran out of space beside the others trying again alone once the others are in
# place. With room for none, each fails, its old bundle stays as it was, and nothing is
# left behind.
source "$(dirname "$0")/lib.sh"
MB=6 # each format's library

if [ -z "${OV_INSIDE_NAMESPACE:-}" ]; then
    if ! unshare -rm true 2>/dev/null; then
        echo "skipped: no private mount namespace here (unshare -rm)"
        exit 77
    fi
    OV_INSIDE_NAMESPACE=1 exec unshare -rm "$0" "$@"
fi

"$ROOT/tools/make-bench-bundles.sh" "$WORK/src" "$MB" >/dev/null
for format in vst3 clap lv2; do
    "$BUNDLEZIP" "$WORK/$format.zip" "$WORK/src/Lumbra.$format" || exit 1
done
archives=("$WORK/vst3.zip" "$WORK/clap.zip" "$WORK/lv2.zip")

disk=$WORK/disk
mkdir -p "$disk"
# Room for the three old bundles and, beside them, one new one at a time.
mount -t tmpfs -o size=$((MB * 4 + 2))m tmpfs "$disk" || { fail "cannot mount a tmpfs"; finish; }
folders=("$disk/.vst3" "$disk/.clap" "$disk/.lv2")
free_kb() { df -k --output=avail "$disk" | tail -1 | tr -d ' '; }

bundles_signature() {
    for format in vst3 clap lv2; do signature "$disk/.$format/Lumbra.$format"; done | md5sum
}
hidden_on_disk() { ls -A "${folders[@]}" 2>/dev/null | grep '^\.' || true; }

# The old bundles: the same build, installed one format at a time.
for k in 0 1 2; do
    format=$(basename "${archives[$k]}" .zip)
    "$RUNNER" install "${folders[$k]}/Lumbra.$format" "${archives[$k]}" || fail "installing $format alone failed"
done
expected=$(for format in vst3 clap lv2; do signature "$WORK/src/Lumbra.$format"; done | md5sum)
check_eq "the old bundles are in place" "$expected" "$(bundles_signature)"
echo "free beside the old bundles: $(free_kb) KB; each bundle about $((MB * 1024)) KB"

"$RUNNER" install-formats "${folders[@]}" "${archives[@]}"
check_eq "all three install where only one at a time fits" 0 $?
check_eq "all three bundles whole" "$expected" "$(bundles_signature)"
check_eq "nothing left behind" "" "$(hidden_on_disk)"

# Now not even one fits beside its old copy.
head -c $(($(free_kb) * 1024 - 2 * 1024 * 1024)) /dev/zero >"$disk/filler" 2>/dev/null
echo "free after filling: $(free_kb) KB"
"$RUNNER" install-formats "${folders[@]}" "${archives[@]}" 2>"$WORK/errors"
check_eq "with no room for any, the install reports failure" 1 $?
check_eq "each format is named as failed" "VST3 CLAP LV2" "$(awk '{print $2}' "$WORK/errors" | tr '\n' ' ' | sed 's/ $//')"
check_eq "the old bundles stay whole" "$expected" "$(bundles_signature)"
check_eq "nothing left behind after the failure" "" "$(hidden_on_disk)"

umount "$disk"
finish
