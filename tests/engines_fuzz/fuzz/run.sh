#!/usr/bin/env bash
# Builds the libFuzzer target over the plain-text and HTML engines with clang
# (-fsanitize=fuzzer,address,undefined) and runs it. The main build never uses
# clang; the seeds in corpus/ are replayed there by FuzzCorpusTest, and ctest runs
# this script for a few seconds in the plain build.
#
# The longer run (one hour; new inputs land in build-fuzz/engines/corpus):
#   tests/engines_fuzz/fuzz/run.sh -max_total_time=3600
# Any libFuzzer option may follow; without one the run lasts ten minutes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz/engines}
mkdir -p "$out/corpus"

# The engines with everything they stand on: the conversion core, the file layer
# and the compound-file reader, each compiled on its own (in parallel) and linked
# once; nothing is compiled again while no source is newer than the program.
# Of the engines only the two the target drives (and the task routines they use):
# the Office engines stand on the automation layer, which this program leaves out.
folders=(converter/conversion platform/win platform/ole/storage)
sources=("$here/FuzzEngines.cpp" "$root"/converter/engines/{UH,UT}Engine*.cpp
         "$root"/converter/engines/Task.cpp)
for folder in "${folders[@]}"; do sources+=("$root/$folder"/*.cpp); done
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
       "-I$root/converter" "-I$root/platform" $(pkg-config --cflags hivex))
program=$out/fuzz_engines
newer=$(find "${sources[@]}" "$root/converter" "$root/platform/win" "$root/platform/ole/storage" \
    -name '*.[ch]*' -newer "$program" 2>/dev/null | head -1 || true)
if [ ! -x "$program" ] || [ -n "$newer" ]; then
    mkdir -p "$out/objects"
    export out
    printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} sh -c \
        'clang++ "$@" -c "{}" -o "$out/objects/$(echo "{}" | tr / _).o"' _ "${flags[@]}"
    # The file layer reads registry hives through libhivex.
    objects=()
    for source in "${sources[@]}"; do objects+=("$out/objects/$(echo "$source" | tr / _).o"); done
    clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" $(pkg-config --libs hivex) \
        -o "$program"
fi

# The first folder receives what the fuzzer finds; the seeds are only read. The
# target makes its drive in the temporary folder, and the fuzzer ends without
# removing it: that folder is one of this run's own, removed when the run ends.
cd "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch ./fuzz_engines corpus "$here/corpus" -max_len=65536 -timeout=10 \
    -rss_limit_mb=4096 -max_total_time=600 "$@"
