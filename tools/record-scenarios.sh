#!/usr/bin/env bash
# Records the voice's scenario table (tests/scenarios) from the engine of a given commit:
#
#   tools/record-scenarios.sh <commit> [patch...]
#
# makes a temporary git worktree of <commit>, applies the patches (each one change to that
# commit's engine, for a scenario whose departure from the recording is mended on purpose),
# builds that commit's OrvanthCore with today's scenario sources added (tests/scenarios/
# CMakeLists.txt) and the scenario recorder, runs it and writes the table to
# tests/fixtures/scenarios/recorded-<commit>[+<patch name>...].txt, then removes the worktree.
# tests/core/VoiceScenarioTest.cpp compares today's engine with the table recorded from 102202b,
# the last engine that worked sample by sample:
#
#   tools/record-scenarios.sh 102202b
#
# ORVANTH_RECORD_JOBS sets the compile and render jobs (3 by default).
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <commit> [patch...]" >&2
    exit 2
fi

repo="$(cd "$(dirname "$0")/.." && pwd)"
commit="$1"
shift
jobs="${ORVANTH_RECORD_JOBS:-3}"

patches=()
suffix=""
for patch in "$@"; do
    patches+=("$(cd "$(dirname "$patch")" && pwd)/$(basename "$patch")")
    suffix+="+$(basename "$patch" .patch)"
done

revision="$(git -C "$repo" rev-parse --short "$commit^{commit}")"
output="$repo/tests/fixtures/scenarios/recorded-$commit$suffix.txt"
work="$(mktemp -d)"
cleanup()
{
    git -C "$repo" worktree remove --force "$work/source" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

git -C "$repo" worktree add --detach "$work/source" "$revision" >/dev/null
for patch in "${patches[@]}"; do
    git -C "$work/source" apply "$patch"
done
printf '\nadd_subdirectory("%s/tests/scenarios" scenarios)\n' "$repo" >> "$work/source/CMakeLists.txt"

export CCACHE_BASEDIR="$work"
cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVANTH_BUILD_PLUGIN=OFF -DORVANTH_BUILD_TESTS=OFF -DORVANTH_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/build" --target OrvanthScenarioRecorder -j "$jobs"

recorder="$work/build/scenarios/OrvanthScenarioRecorder"
pids=()
for ((shard = 0; shard < jobs; ++shard)); do
    "$recorder" --shard "$shard/$jobs" > "$work/part-$shard.txt" &
    pids+=("$!")
done
for pid in "${pids[@]}"; do
    wait "$pid"
done

mkdir -p "$(dirname "$output")"
{
    echo "# The voice's scenarios (tests/scenarios) rendered by the engine of $revision${suffix:+ with ${suffix#+}}:"
    echo "# checksum, then the scenario's name. Rebuilt by tools/record-scenarios.sh $commit${*:+ $*}"
    cat "$work"/part-*.txt | sort -n -k1,1 | cut -d' ' -f2-
} > "$output"
echo "$(grep -vc '^#' "$output") scenarios recorded in $output"
