#!/usr/bin/env bash
# Installs what is missing, builds and starts Vorn2lt on its embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh Vorn2lt
export ASAN_OPTIONS=detect_leaks=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: starting Vorn2lt under a virtual X server." >&2
    exec xvfb-run -a build/app/Vorn2lt
fi
exec build/app/Vorn2lt
