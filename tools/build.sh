#!/usr/bin/env bash
# Configures and builds every target of the Release build in ./build. It
# configures whenever build/build.ninja is missing (first run, or a configure
# that failed), else the build reconfigures itself as CMake files change.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build
