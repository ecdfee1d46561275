#!/usr/bin/env bash
# Fresh Debian 12 machine: installs the packages, builds everything and starts
# the standalone program. Without a display it builds and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh

app="build/Orvanth_artefacts/Release/Standalone/Orvanth"
echo "Built: $app and build/Orvanth_artefacts/Release/VST3/Orvanth.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (DISPLAY is not set): the standalone program was built but not started."
    echo "Start it later from a desktop session with: $app"
    exit 0
fi

# A sound card shows as ALSA playback nodes (aplay is not among the packages).
if ! compgen -G "/dev/snd/pcmC*p" >/dev/null && ! command -v jackd >/dev/null 2>&1; then
    echo "No audio device found: the program starts, but stays silent until a device is chosen in its Options."
fi

exec "$app"
