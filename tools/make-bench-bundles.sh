#!/usr/bin/env bash
# Makes real-size stand-ins for the product's bundles in the given folder, for the
# benchmarks and the install's robustness tests: a 70 MB library per format that
# deflates to about 26 MB, like the product's own builds, plus the small files of the
# sample bundles.
#
# The libraries are real machine code laid end to end. Random bytes or zeros would
# inflate at copy speed and hide what unpacking costs. Each format starts at a different
# file, so the three are not copies of each other. Two sets of machine code can be
# chosen, so that a result does not hang on one compiler's output or one mix of code
# and data:
#   libraries  the machine's shared libraries (the default)
#   programs   the machine's executables and the plug-in libraries in the subfolders of
#              the library folder, each file once however many names it has
#
# usage: tools/make-bench-bundles.sh <folder> [library size in MB, default 70] [libraries|programs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bundles=$1
size=$((${2:-70} * 1024 * 1024))
code=${3:-libraries}

# ELF files only: scripts among the programs are not machine code. Files met under
# another name (hard links, such as the graphics drivers') count once, by inode.
elf_files_once() {
    LC_ALL=C sort -k2 | awk '!seen[$1]++ { sub(/^[0-9]+ /, ""); print }' | while read -r file; do
        [ "$(head -c 4 "$file")" = $'\x7fELF' ] && echo "$file"
    done
}

case $code in
    libraries)
        mapfile -t libraries < <(find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size +64k | LC_ALL=C sort)
        ;;
    programs)
        mapfile -t libraries < <({
            find /usr/bin /usr/sbin /usr/libexec -type f -size +64k -printf '%i %p\n'
            find /usr/lib/x86_64-linux-gnu -mindepth 2 -type f -name '*.so*' -size +64k -printf '%i %p\n'
        } | elf_files_once)
        ;;
    *)
        echo "unknown set of machine code '$code': libraries or programs" >&2
        exit 1
        ;;
esac
[ "${#libraries[@]}" -ge 60 ] || { echo "too few $code on this machine to build from" >&2; exit 1; }

make_library() {
    local target=$1 first=$2 count=${#libraries[@]}
    for ((i = 0; i < count; ++i)); do
        cat "${libraries[$(((first + i) % count))]}"
    done 2>/dev/null | head -c "$size" >"$target" || true # the loop ends on a closed pipe
    [ "$(stat -c %s "$target")" -eq "$size" ] || { echo "could not gather $size bytes of $code" >&2; exit 1; }
    chmod 755 "$target"
}

rm -rf "$bundles"
mkdir -p "$bundles/Lumbra.vst3/Contents/x86_64-linux" "$bundles/Lumbra.vst3/Contents/Resources" "$bundles/Lumbra.lv2"
third=$((${#libraries[@]} / 3))
make_library "$bundles/Lumbra.vst3/Contents/x86_64-linux/Lumbra.so" 0
make_library "$bundles/Lumbra.clap" "$third"
make_library "$bundles/Lumbra.lv2/libLumbra.so" $((2 * third))
cp "$root"/resources/bundles/Lumbra.vst3/Contents/Resources/moduleinfo.json "$bundles/Lumbra.vst3/Contents/Resources/"
cp "$root"/resources/bundles/Lumbra.lv2/*.ttl "$bundles/Lumbra.lv2/"
