#!/usr/bin/env bash
# Installs the packages that are missing (quick when all are there), builds
# what is missing, then runs every test (benchmarks excluded) under a virtual X
# display with a temporary HOME, so no user file is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh

export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT

jobs="$(nproc)"
xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --test-dir build --output-on-failure -LE benchmark -j "$jobs" --timeout 900
