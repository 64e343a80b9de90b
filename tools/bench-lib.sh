# Helpers shared by the benchmark scripts.

# The median of the numbers on standard input, one per line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The pixels of the installer's complete first frame at 600 by 600 with no format
# installed, in window coordinates: the top stripe, the logo, a stem of the title's
# first letter, the CLAP card, the INSTALL and VST3 icons, the ground and a corner dot.
installer_frame="300,2,0094D8;34,16,F5F5F5;28,80,AAA6A6;560,190,464545;545,452,171717;41,186,171717"
installer_frame+=";300,320,111111;591,591,5D5B5B"
