#!/usr/bin/env bash
# Installs what is missing, builds the optimised program (in build-release/,
# apart from the test build) and starts Vorn2lt on its embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh --release Vorn2lt
# The program works in the folder it starts from: its log, splash picture and
# report archive sit beside it.
cd build-release/app
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: starting Vorn2lt under a virtual X server." >&2
    exec xvfb-run -a ./Vorn2lt
fi
exec ./Vorn2lt
