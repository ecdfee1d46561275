#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/), then runs each for a fixed number
# of inputs, starting from its seed corpus: the fixtures of the tests that guard
# the same entry point, and the files the system ships. A crash, a hang, a leak
# or a failed check stops the script with a failure; the input that caused it is
# kept in build-fuzz/fuzz/artifacts/.
#   ORVANTH_FUZZ_RUNS   inputs per target after the seeds (default 2000)
#   ORVANTH_FUZZ_BUILD  build directory (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${ORVANTH_FUZZ_RUNS:-2000}"
build="${ORVANTH_FUZZ_BUILD:-build-fuzz}"
jobs="${ORVANTH_FUZZ_JOBS:-4}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DORVANTH_SANITIZE=ON -DORVANTH_FUZZ=ON \
    -DORVANTH_BUILD_PLUGIN=OFF -DORVANTH_BUILD_TESTS=OFF -DORVANTH_BUILD_BENCH=OFF
cmake --build "$build" --target orvanth_fuzz -j "$jobs"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The settings and theme targets write files: keep them out of the user's account.
export HOME="$work/home"
mkdir -p "$HOME"
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"

fixtures=tests/fixtures/untrusted

# run NAME SEED...: a fresh corpus from the seeds (files, or folders of files).
run() {
    local name="$1"
    shift
    local corpus="$work/corpus-$name"
    mkdir -p "$corpus"
    local seed file
    for seed in "$@"; do
        while IFS= read -r -d '' file; do
            cp "$file" "$corpus/$(basename "$(dirname "$file")")-$(basename "$file")"
        done < <(find "$seed" -type f -print0)
    done

    echo "== $name: $(ls "$corpus" | wc -l) seeds, $runs runs"
    "$build/fuzz/orvanth_fuzz_$name" -runs="$runs" -timeout=10 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$corpus"
}

run state_blob "$fixtures/blob"
run state_xml "$fixtures/state" resources/presets
run preset_file "$fixtures/preset" "$fixtures/state" resources/presets
run manifest "$fixtures/manifest" tests/fixtures/manifest_good.xml tests/fixtures/manifest_missing_attributes.xml \
    tests/fixtures/manifest_truncated.xml tests/fixtures/manifest_wrong_root.xml resources/manifest.xml
run theme "$fixtures/theme" tests/fixtures/themes tests/fixtures/custom-theme-template.json
run settings_file "$fixtures/settings"
run text_fields "$fixtures/text"
echo "fuzzing: every target ran $runs inputs without a finding"
