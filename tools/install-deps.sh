#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt. Safe to run again, and
# quick when everything is installed. When another package manager (an
# unattended upgrade) holds the package database, it waits for it, up to
# ORVANTH_APT_LOCK_WAIT seconds (default 600).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mapfile -t packages < <(grep -v '^\s*#' "$here/packages.txt" | grep -v '^\s*$')
lock_wait="${ORVANTH_APT_LOCK_WAIT:-600}"

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# One query for all of them; packages dpkg has never seen are simply not listed.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)"
missing=()
for p in "${packages[@]}"; do
    grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "All build packages are installed."
    exit 0
fi

if [ -n "$sudo" ] && ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "sudo is not installed: run this script as root (su -c 'bash $here/install-deps.sh'), or install sudo first." >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
echo "If another package manager (an unattended upgrade) is running, this waits up to ${lock_wait} s for it to finish."

# apt-get install waits for the package database itself (DPkg::Lock::Timeout);
# apt-get update gives up at once on a locked list folder, so it is retried.
waited=0
until output="$($sudo apt-get -o DPkg::Lock::Timeout="$lock_wait" update -qq 2>&1)"; do
    if ! grep -q "Could not get lock" <<<"$output" || [ "$waited" -ge "$lock_wait" ]; then
        echo "$output" >&2
        exit 1
    fi
    if [ "$waited" -eq 0 ]; then
        echo "The package lists are locked by another package manager; waiting..."
    fi
    sleep 5
    waited=$((waited + 5))
done
[ -z "$output" ] || echo "$output"

DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$lock_wait" \
    install -y -qq --no-install-recommends "${missing[@]}"
