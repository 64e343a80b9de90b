# Helpers shared by the benchmark scripts.

# The median of the numbers on standard input, one per line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Sets scratch to the given folder, kept with what it holds for the next run, or else
# to a new one that goes when the script ends.
use_scratch() { # use_scratch [folder]
    if [ -n "${1:-}" ]; then
        scratch=$1
        mkdir -p "$scratch"
    else
        scratch=$(mktemp -d "${TMPDIR:-/tmp}/ov_bench.XXXXXX")
        trap 'rm -rf "$scratch"' EXIT
    fi
}
