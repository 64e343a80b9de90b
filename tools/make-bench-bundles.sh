#!/usr/bin/env bash
# Makes real-size stand-ins for the product's bundles in the given folder, for the
# benchmarks: a 70 MB library per format that deflates to about 27 MB, like the
# product's own builds, plus the small files of the sample bundles.
#
# usage: tools/make-bench-bundles.sh <folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bundles=$1

make_library() {
    for _ in $(seq 70); do
        head -c 389120 /dev/urandom
        head -c 659456 /dev/zero
    done >"$1"
    chmod 755 "$1"
}

rm -rf "$bundles"
mkdir -p "$bundles/Lumbra.vst3/Contents/x86_64-linux" "$bundles/Lumbra.vst3/Contents/Resources" "$bundles/Lumbra.lv2"
make_library "$bundles/Lumbra.vst3/Contents/x86_64-linux/Lumbra.so"
make_library "$bundles/Lumbra.clap"
make_library "$bundles/Lumbra.lv2/libLumbra.so"
cp "$root"/resources/bundles/Lumbra.vst3/Contents/Resources/moduleinfo.json "$bundles/Lumbra.vst3/Contents/Resources/"
cp "$root"/resources/bundles/Lumbra.lv2/*.ttl "$bundles/Lumbra.lv2/"
