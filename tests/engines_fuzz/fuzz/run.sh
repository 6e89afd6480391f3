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
# and the compound-file reader.
sources=()
for folder in converter/engines converter/conversion platform/win platform/ole/storage; do
    sources+=("$root/$folder"/*.cpp)
done
includes=()
for folder in converter/engines converter/conversion platform/win platform/ole/storage; do
    includes+=("-I$root/$folder")
done

if [ ! -x "$out/fuzz_engines" ] || [ -n "$(find "${sources[@]}" "$here/FuzzEngines.cpp" \
        "$root"/converter/*/*.h "$root"/platform/win/*.h -newer "$out/fuzz_engines" | head -1)" ]; then
    clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        "${includes[@]}" "$here/FuzzEngines.cpp" "${sources[@]}" -o "$out/fuzz_engines"
fi

# The first folder receives what the fuzzer finds; the seeds are only read.
cd "$out"
exec ./fuzz_engines corpus "$here/corpus" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    -max_total_time=600 "$@"
