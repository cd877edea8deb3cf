#!/usr/bin/env bash
# Installs what is missing, builds everything in the test build (build/: Debug
# with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test, the
# data layer's also against a throw-away PostgreSQL server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
bash tools/build.sh

read -r pgdir pgconn < <(bash tools/pg.sh start)
trap 'bash tools/pg.sh stop "$pgdir"' EXIT
export VORN_TEST_PG="$pgconn"

ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
