# Helpers shared by the benchmark scripts.

# The median of the numbers on standard input, one per line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The median of a variant's figures in a file of "<variant> <figure> ..." lines.
median_of() { # median_of <file> <variant>
    grep "^$2 " "$1" | cut -d' ' -f2 | median
}

# Sets $scratch to the folder given, created if need be, or else to a new temporary
# folder that is removed at exit.
use_scratch() { # use_scratch [folder]
    if [ -n "${1:-}" ]; then
        scratch=$1
        mkdir -p "$scratch"
    else
        scratch=$(mktemp -d "${TMPDIR:-/tmp}/ov_bench.XXXXXX")
        trap 'rm -rf "$scratch"' EXIT
    fi
}

# Configures the Release build folder (from the source folder) and builds the targets.
build_targets() { # build_targets <target>...
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build --target "$@" >/dev/null
}

# Runs "<measure> <variant>" for every variant, in a new order each round so that a
# slow spell of a shared machine falls on all of them, appends "<variant> <what it
# printed>" to a file and prints each round's first figures.
alternate() { # alternate <rounds> <file> <measure> <variant>...
    local rounds=$1 file=$2 measure=$3 round k variant out line
    shift 3
    local variants=("$@")
    : >"$file"
    for round in $(seq "$rounds"); do
        line="round $round:"
        for k in $(seq 0 $((${#variants[@]} - 1))); do
            variant=${variants[$(((round + k) % ${#variants[@]}))]}
            out=$("$measure" "$variant")
            echo "$variant $out" >>"$file"
            line+=" $variant ${out%% *} ms"
        done
        echo "$line"
    done
}

# The pixels of the installer's complete first frame at 600 by 600 with no format
# installed, in window coordinates: the top stripe, the logo, a stem of the title's
# first letter, the CLAP card, the INSTALL and VST3 icons, the ground and a corner dot.
installer_frame="300,2,0094D8;34,16,F5F5F5;28,80,AAA6A6;560,190,464545;545,452,171717;41,186,171717"
installer_frame+=";300,320,111111;591,591,5D5B5B"
