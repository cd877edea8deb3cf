#!/usr/bin/env bash
# Builds one of the project's two builds; extra arguments name targets.
#   tools/build.sh [targets...]            build/: Debug with AddressSanitizer and
#                                           UndefinedBehaviorSanitizer, and the tests;
#                                           its libraries are shared, so that the
#                                           test programs stay small on disk
#   tools/build.sh --release [targets...]  build-release/: optimised, no sanitizers,
#                                           no tests (what the firm's staff run)
# Each folder is configured once, with its own settings, and then only built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--release" ]]; then
    shift
    dir=build-release
    settings=(-DCMAKE_BUILD_TYPE=Release -DVORN_SANITIZE=OFF -DVORN_TESTS=OFF)
else
    dir=build
    settings=(-DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_TESTS=ON -DVORN_SHARED_LIBS=ON)
fi
if [[ ! -f "$dir/build.ninja" ]]; then
    launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    cmake -S . -B "$dir" -G Ninja "${settings[@]}" "${launcher[@]}"
fi
if (($#)); then
    cmake --build "$dir" -j"$(nproc)" --target "$@"
else
    cmake --build "$dir" -j"$(nproc)"
fi
