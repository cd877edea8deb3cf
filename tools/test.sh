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
# A second server initialised with the C locale, as an administrator may have
# set one up: the data layer's suites run against it once more.
read -r pgdir_c pgconn_c < <(bash tools/pg.sh start C)
trap 'bash tools/pg.sh stop "$pgdir"; bash tools/pg.sh stop "$pgdir_c"' EXIT
export VORN_TEST_PG="$pgconn"
export VORN_TEST_PG_C="$pgconn_c"

status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || status=$?
VORN_TEST_PG="$pgconn_c" ctest --test-dir build --output-on-failure -j"$(nproc)" -L '^db$' "$@" ||
    status=$?
exit "$status"
