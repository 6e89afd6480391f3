#!/usr/bin/env bash
# Builds the libFuzzer target over the compound-file and property-set readers with
# clang (-fsanitize=fuzzer,address,undefined) and runs it. The main build never uses
# clang; the seeds in corpus/ are replayed there by FuzzCorpusTest.
#
# The longer run (one hour; new inputs land in build-fuzz/ole_storage/corpus):
#   tests/ole_storage/fuzz/run.sh -max_total_time=3600
# Any libFuzzer option may follow; without one the run lasts ten minutes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
storage=$root/platform/ole/storage
out=${FUZZ_OUT:-$root/build-fuzz/ole_storage}
mkdir -p "$out/corpus"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root/platform" "$here/FuzzReader.cpp" \
    "$storage/CompoundFile.cpp" "$storage/CompoundFileFormat.cpp" "$storage/PropertySet.cpp" \
    -o "$out/fuzz_reader"

# The first folder receives what the fuzzer finds; the seeds are only read.
cd "$out"
exec ./fuzz_reader corpus "$here/corpus" -max_len=65536 -timeout=10 -max_total_time=600 "$@"
